/*
 * Holds the program-wide page number and the two unsaved-change flags as plain globals; the
 * getters and setters only read or write them.
 */
#include "shared/PageState.h"

int currentMainPage = 0;
bool styleModified = false;
bool arpModified = false;

int getCurrentMainPage() { return currentMainPage; }
void setCurrentMainPage (int page) { currentMainPage = page; }
bool getStyleModified() { return styleModified; }
void setStyleModified (bool modified) { styleModified = modified; }
bool getArpModified() { return arpModified; }
void setArpModified (bool modified) { arpModified = modified; }
