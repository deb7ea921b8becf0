/*
 * Picks between two message texts by the primary UI language, looked up once per process.
 */
#include "UserLanguage.h"

#include <windows.h>

namespace base {

bool UserReadsJapanese()
{
    static const bool japanese = PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_JAPANESE;
    return japanese;
}

const char* InUserLanguage(const char* japanese, const char* english)
{
    return UserReadsJapanese() ? japanese : english;
}

}  // namespace base
