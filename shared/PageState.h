#pragma once
// Program-wide page state shared by the main component, the pages and the
// quit check. Message thread only.

// 0 before the first page is shown, then 1 Style, 2 Arpeggio, 3 Voice, 4 Release.
extern int currentMainPage;
// The open style / arpeggio has unsaved changes (written by their pages).
extern bool styleModified;
extern bool arpModified;

int getCurrentMainPage();
void setCurrentMainPage (int page);
bool getStyleModified();
void setStyleModified (bool modified);
bool getArpModified();
void setArpModified (bool modified);
