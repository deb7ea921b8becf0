/*
 * Builds an access list from a fixed security string and sets it on a file, replacing the entries
 * that were there.
 */
#include "ConfigAccess.h"

#include <aclapi.h>
#include <sddl.h>

#include "ScopedHandle.h"

namespace agent {

namespace {

// Administrators and SYSTEM have full access; no other entry, none inherited.
constexpr wchar_t kConfigSecurity[] = L"D:P(A;;FA;;;BA)(A;;FA;;;SY)";

}  // namespace

DWORD RestrictToAdministrators(const std::wstring& path)
{
    PSECURITY_DESCRIPTOR raw = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(kConfigSecurity, SDDL_REVISION_1, &raw, nullptr))
        return GetLastError();
    // `dacl` points into this descriptor, so it must live until the last call returns.
    const base::ScopedLocalMemory descriptor(raw);
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    PACL dacl = nullptr;
    // A descriptor without a DACL would mean access for everyone, so it counts as an error.
    if (!GetSecurityDescriptorDacl(raw, &present, &dacl, &defaulted) || !present)
        return ERROR_INVALID_SECURITY_DESCR;
    return SetNamedSecurityInfoW(const_cast<wchar_t*>(path.c_str()), SE_FILE_OBJECT,
                                 DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                 dacl, nullptr);
}

}  // namespace agent
