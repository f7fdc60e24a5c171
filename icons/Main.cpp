// The icon program only carries the document-type icons for the shell to
// read; started, it has nothing to do.
int main (int, char**) { return 0; }
