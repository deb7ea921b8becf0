// Where the switch's connection values live in the settings file, and what
// they are until the operator saves their own; shared by the window program
// and the command-line program.
#pragma once

namespace switch_settings {

constexpr wchar_t kSection[] = L"PoE_HUB";
constexpr wchar_t kAddressKey[] = L"IP_Address";
constexpr wchar_t kUserKey[] = L"Login_ID";
constexpr wchar_t kPasswordKey[] = L"Login_Passwd";

constexpr wchar_t kDefaultAddress[] = L"192.168.0.232";
constexpr wchar_t kDefaultUser[] = L"admin";

}  // namespace switch_settings
