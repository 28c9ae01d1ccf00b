/*
 * Answers DllGetClassObject by passing the request to getClassObject, with LiveVideoControl as the
 * class behind CLSID_LiveVideoAx.
 */
#include "LiveVideoControl.h"

#include "orvane/com/ClassFactory.h"

using namespace orvane::com;

extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid,
                                                                            void** object)
{
    return getClassObject<livevideo::LiveVideoControl>(CLSID_LiveVideoAx, clsid, iid, object);
}
