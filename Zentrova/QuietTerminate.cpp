// The window program's terminate handler. libstdc++'s default one prints the
// type of an exception nobody caught to the standard error stream, which a
// window program started from the desktop does not have, and brings its C++
// name demangler along:
// about 47 KB of Zentrova.exe loaded at every start. Defining the handler
// here keeps the library's from being linked; the program still ends at once.
#include <cstdlib>

namespace __gnu_cxx {

void __verbose_terminate_handler()
{
    std::abort();
}

}  // namespace __gnu_cxx
