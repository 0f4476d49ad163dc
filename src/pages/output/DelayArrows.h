#pragma once
// The arrow overlay of a delay field, as the level page and the output page
// both set it up: created over the field, given its four faces and bound to
// the field's spin, so it shows the value and its arrows step it.
#include "controls/NumEdit.h"
#include "controls/NumSpin.h"

inline void CreateDelayArrows(CNumEdit& edit, platform::UINT arrowsId, platform::UINT spinId, CNumSpin& spin)
{
    edit.CreateSpinButton(arrowsId);
    // Resting face, left arrow lit, both arrows unlit, right arrow lit.
    edit.SpinButton().SetBitmaps(800, 801, 802, 803);
    edit.BindSpin(spinId, &spin);
}
