#include "SwitchError.h"

#include "CodePage932.h"
#include "DeviceRecords.h"
#include "SdkLibrary.h"

namespace device {

std::wstring SwitchError::Text() const
{
    if (kind != kLibrary)
        return message;
    wchar_t text[kErrorTextSize];
    FormatLibraryError(message.c_str(), code, text);
    return text;
}

SwitchError LastLibraryError(const sdk::SdkApi& api)
{
    // The library may give back another code than the one asked about; the
    // message belongs to the code it gives back.
    int32_t code = static_cast<int32_t>(api.GetLastError());
    const char* text = api.GetErrorMsg(&code);
    wchar_t message[kErrorTextSize];
    cp932::ToWide(text ? text : "", message, kErrorTextSize);
    return SwitchError{SwitchError::kLibrary, code, message};
}

bool LoginLost(const SwitchError& error)
{
    if (error.kind != SwitchError::kLibrary)
        return true;
    return error.Is(sdk::kErrNotLoggedIn) || SwitchNotReached(error);
}

bool SwitchNotReached(const SwitchError& error)
{
    return error.Is(sdk::kErrConnect) || error.Is(sdk::kErrTimeout);
}

}  // namespace device
