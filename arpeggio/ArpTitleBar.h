#pragma once
// Title bars of the Arpeggio page and of its professional step editor.
// (Least body until the arpeggio editor lands.)
#include "controls/CustomTitleBar.h"

class ArpTitleBar : public CustomTitleBar
{
public:
    using CustomTitleBar::CustomTitleBar;
};

class ArpStepProTitleBar : public CustomTitleBar
{
public:
    using CustomTitleBar::CustomTitleBar;
};
