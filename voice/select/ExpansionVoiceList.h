#pragma once
// Rows and page buttons of the voice picker's expansion voice list.
// (Least body until the voice picker lands.)
#include "controls/CustomImageButton.h"

class EXP_ListItem : public CustomImageButton
{
};

class MyPageButton : public CustomImageButton
{
};
