#pragma once
// Title bars of the Arpeggio page and of its professional step editor; they
// live with the panels.
#include "arpeggio/panels/ArpTitleBar.h"
