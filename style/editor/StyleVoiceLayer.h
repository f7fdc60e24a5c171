#pragma once
// The voice page of the Style page's second step: the channel grid of the
// section shown. (Its own columns join later.)
#include "style/editor/StyleStep2LayerBase.h"

class StyleVoiceLayer : public StyleStep2LayerBase
{
public:
    using StyleStep2LayerBase::StyleStep2LayerBase;
};
