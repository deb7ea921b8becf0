#include "HubError.h"

#include "CodePage932.h"
#include "DeviceRecords.h"
#include "SdkLibrary.h"

std::wstring HubError::Text() const
{
    if (kind != kLibrary)
        return message;
    wchar_t text[kErrorTextSize];
    FormatLibraryError(message.c_str(), code, text);
    return text;
}

HubError LastLibraryError(const SdkApi& api)
{
    // The library may give back another code than the one asked about; the
    // message belongs to the code it gives back.
    int32_t code = static_cast<int32_t>(api.GetLastError());
    const char* text = api.GetErrorMsg(&code);
    wchar_t message[kErrorTextSize];
    cp932::ToWide(text ? text : "", message, kErrorTextSize);
    return HubError{HubError::kLibrary, code, message};
}

bool LoginLost(const HubError& error)
{
    if (error.kind != HubError::kLibrary)
        return true;
    return error.Is(kErrNotLoggedIn) || SwitchNotReached(error);
}

bool SwitchNotReached(const HubError& error)
{
    return error.Is(kErrConnect) || error.Is(kErrTimeout);
}
