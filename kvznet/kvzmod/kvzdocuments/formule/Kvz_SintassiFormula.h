#pragma once
// Whether a text is a formula at all, whatever its names stand for: what a save checks before it
// stores a formula (a name not known yet is only warned of, as its symbol may come later).
#include "platform/mfc/CString.h"

// Why the text is no formula (a bracket left open, an operator without its operand), with the
// position; empty when it parses once its names are known, and for an empty text.
CString Kvz_ErroreDiSintassi(const CString& strFormula);
