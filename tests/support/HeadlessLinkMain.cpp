// Linked with every object of the headless libraries against a JUCE without
// GUI modules: the build of this program is the check, it is never run.
int main()
{
    return 0;
}
