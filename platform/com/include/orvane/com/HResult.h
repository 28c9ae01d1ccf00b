#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>

namespace orvane::com {

// A COM status code: negative means failure, zero or positive success.
using HRESULT = std::int32_t;

constexpr HRESULT makeHResult(std::uint32_t bits) { return static_cast<HRESULT>(bits); }

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOTIMPL = makeHResult(0x80004001);
inline constexpr HRESULT E_NOINTERFACE = makeHResult(0x80004002);
inline constexpr HRESULT E_POINTER = makeHResult(0x80004003);
inline constexpr HRESULT E_ABORT = makeHResult(0x80004004);
inline constexpr HRESULT E_FAIL = makeHResult(0x80004005);
inline constexpr HRESULT E_UNEXPECTED = makeHResult(0x8000FFFF);
inline constexpr HRESULT E_ACCESSDENIED = makeHResult(0x80070005);
inline constexpr HRESULT E_OUTOFMEMORY = makeHResult(0x8007000E);
inline constexpr HRESULT E_INVALIDARG = makeHResult(0x80070057);
inline constexpr HRESULT DISP_E_MEMBERNOTFOUND = makeHResult(0x80020003);
inline constexpr HRESULT DISP_E_TYPEMISMATCH = makeHResult(0x80020005);
inline constexpr HRESULT DISP_E_UNKNOWNNAME = makeHResult(0x80020006);
inline constexpr HRESULT DISP_E_BADPARAMCOUNT = makeHResult(0x8002000E);
inline constexpr HRESULT STG_E_FILENOTFOUND = makeHResult(0x80030002);
inline constexpr HRESULT STG_E_ACCESSDENIED = makeHResult(0x80030005);
inline constexpr HRESULT STG_E_WRITEFAULT = makeHResult(0x8003001D);
inline constexpr HRESULT STG_E_READFAULT = makeHResult(0x8003001E);
inline constexpr HRESULT CLASS_E_NOAGGREGATION = makeHResult(0x80040110);
inline constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = makeHResult(0x80040111);
inline constexpr HRESULT REGDB_E_CLASSNOTREG = makeHResult(0x80040154);
inline constexpr HRESULT CO_E_DLLNOTFOUND = makeHResult(0x800401F8);
inline constexpr HRESULT CO_E_ERRORINDLL = makeHResult(0x800401F9);

constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }

// The system's text for a code ("Not implemented", "Class not registered"...); codes it does
// not know read "OLE error XXXXXXXX" with the code in hex.
std::string hresultText(HRESULT hr);

// A failed COM call as an error with one message text: the callee's description when it gave
// one, otherwise the system's text for the code.
class ComError : public std::runtime_error {
public:
    ComError(HRESULT code, const std::string& message) : std::runtime_error(message), m_code(code) {}
    explicit ComError(HRESULT code) : ComError(code, hresultText(code)) {}
    HRESULT code() const { return m_code; }

private:
    HRESULT m_code;
};

} // namespace orvane::com
