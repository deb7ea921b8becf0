// Style bits of the items of an extended dialog template (DLGTEMPLATEEX),
// changed in a copy of its bytes before the dialog is created from it. Plain
// byte logic without Windows headers, so that it also builds natively.
#pragma once

#include <cstdint>
#include <vector>

namespace dlg {

// Clears `bits` in the style of every item whose control identifier lies in
// [firstId, lastId]. False, with the bytes unchanged, when they are not one
// whole extended template (a truncated one, an old-style DLGTEMPLATE, a
// string or an item running past the end).
bool ClearItemStyles(std::vector<uint8_t>& dialogTemplate, uint32_t firstId, uint32_t lastId, uint32_t bits);

}  // namespace dlg
