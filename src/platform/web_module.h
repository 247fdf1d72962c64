#pragma once

// The web engine lives in a module of its own (nork-web.so), loaded the first
// time something asks for one of its functions, so a program that never shows
// a web page nor makes a PDF never maps it.

#include <QtCore/qglobal.h>

namespace nork {

// The module's exported function of that name; null when the module is
// missing, does not load or lacks it. The module stays loaded once loaded.
QFunctionPointer webModuleFunction(const char* name);

}  // namespace nork
