#pragma once
// The Voice page's title bar; the Release page's pack-file list builds one too.
// (Least body until the voice editor lands.)
#include "controls/CustomTitleBar.h"

class VoiceTitleBar : public CustomTitleBar
{
public:
    using CustomTitleBar::CustomTitleBar;
};
