// A library that lacks most of the exports, for the failed-load tests.
#define HCNETSDK_BUILDING_DLL
#include "HCNetSDK.h"

HCNETSDK_API int HCNETSDK_CALL NET_DVR_Init(void)
{
    return 1;
}
HCNETSDK_API int HCNETSDK_CALL NET_DVR_Cleanup(void)
{
    return 1;
}
