/*
 * Turns a result code into an English message through a fixed table, with the code itself in
 * hexadecimal for values the table lacks.
 */
#include "orvane/com/HResult.h"

#include <cstdio>

namespace orvane::com {

// Success codes have texts too, so getting a message does not mean that the call failed; callers
// test the code for that. Codes are matched whole, not by facility or severity.
std::string hresultText(HRESULT hr)
{
    switch (hr) {
    case S_OK: return "The operation completed successfully";
    case S_FALSE: return "Incorrect function";
    case E_NOTIMPL: return "Not implemented";
    case E_NOINTERFACE: return "No such interface supported";
    case E_POINTER: return "Invalid pointer";
    case E_ABORT: return "Operation aborted";
    case E_FAIL: return "Unspecified error";
    case E_UNEXPECTED: return "Catastrophic failure";
    case E_ACCESSDENIED: return "Access is denied";
    case E_OUTOFMEMORY: return "Not enough storage is available to complete this operation";
    case E_INVALIDARG: return "The parameter is incorrect";
    case DISP_E_MEMBERNOTFOUND: return "Member not found";
    case DISP_E_TYPEMISMATCH: return "Type mismatch";
    case DISP_E_UNKNOWNNAME: return "Unknown name";
    case DISP_E_BADPARAMCOUNT: return "Invalid number of parameters";
    case STG_E_FILENOTFOUND: return "The system cannot find the file specified";
    case STG_E_ACCESSDENIED: return "Access Denied";
    case STG_E_WRITEFAULT: return "A disk error occurred during a write operation";
    case STG_E_READFAULT: return "A disk error occurred during a read operation";
    case CLASS_E_NOAGGREGATION: return "Class does not support aggregation (or class object is remote)";
    case CLASS_E_CLASSNOTAVAILABLE: return "ClassFactory cannot supply requested class";
    case REGDB_E_CLASSNOTREG: return "Class not registered";
    case CO_E_DLLNOTFOUND: return "DLL for class not found";
    case CO_E_ERRORINDLL: return "Error in the DLL";
    // Leaves the switch for the numeric fallback below, so the caller gets a non-empty text for
    // any code.
    default: break;
    }
    char buffer[32];
    // Eight padded digits: 0x8ABC0123 gives "OLE error 8ABC0123", 18 characters and a terminator,
    // well within the buffer.
    std::snprintf(buffer, sizeof buffer, "OLE error %08X", static_cast<unsigned>(hr));
    return buffer;
}

} // namespace orvane::com
