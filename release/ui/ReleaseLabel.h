#pragma once
// The release pages' label. (Least body until the release pages land.)
#include "controls/CustomLabel.h"

class ReleaseLabel : public CustomLabel
{
public:
    using CustomLabel::CustomLabel;
};
