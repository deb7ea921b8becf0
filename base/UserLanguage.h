// The language of the console programs' own messages: Japanese when the
// user's UI language is Japanese, English otherwise.
#pragma once

namespace base {

bool UserReadsJapanese();

// `japanese` or `english`, after the user's UI language.
const char* InUserLanguage(const char* japanese, const char* english);

}  // namespace base
