/*
 * Fetches the server's object tree, finds the sensors whose description matches the given name,
 * and for each one reads its configuration, changes the state value and posts the document back.
 * RunStateFlip checks the parameters and converts them to the code page before Program starts;
 * FetchObjectTree then drives SwitchState through the tree walk. Request errors are caught where
 * they happen and end up as console text, so one failing sensor does not stop the others.
 */
#include "StateFlip.h"

#include <string_view>

#include "orvane/CodePage.h"
#include "orvane/ContentType.h"
#include "orvane/Error.h"
#include "orvane/HttpClient.h"
#include "orvane/ObjectTree.h"
#include "orvane/SensorState.h"
#include "orvane/ServerUrl.h"

namespace orvane::stateflip {
namespace {

constexpr std::string_view kUsage = "StateFlip.exe [IP-address] [Port] [SensorName] [0/1]";
// 150 seconds, applied to the tree request and to the sensor requests alike through settings().
constexpr std::int32_t kReadTimeoutMs = 150000;

// Holds the data of one run. The output stream is borrowed and is not closed here.
class Program final {
public:
    Program(std::FILE* out, ServerEndpoint endpoint, std::string sensorName, std::string value)
        : m_out(out), m_endpoint(std::move(endpoint)), m_sensorName(std::move(sensorName)),
          m_value(std::move(value)) {}

    void FetchObjectTree() {
        // No line end, so the outcome written next completes the same console line.
        write("Connecting to server ...");
        ServerResponse tree;
        try {
            HttpClient client(settings());
            // The URL is built inside the try block, so a bad host or port is reported like a
            // failed connection.
            tree = client.Get(BuildServerUrl(m_endpoint, "/enum/all"));
        } catch (const Error& e) {
            writeLine(std::string("Failed! ") + e.what());
            return;
        }
        writeLine("Done! " + std::to_string(tree.Body.size()) + " bytes recived.");
        // An answer of another content type ends the run without a further message.
        if (!IsXmlResponse(tree.ContentType))
            return;
        // A separate try block, because "Done!" has already closed its line: a parse error gets a
        // line of its own.
        try {
            const XmlDocument document = ParseObjectTree(tree.Body);
            WalkGrandchildren(document.documentElement(),
                              [this](const XmlNode& grandchild, const std::string& description,
                                     const std::string&) { SwitchState(description, grandchild); });
        } catch (const Error& e) {
            writeLine(std::string("Failed! ") + e.what());
        }
    }

private:
    static RequestSettings settings() {
        RequestSettings s;
        s.ReadTimeoutMs = kReadTimeoutMs;
        return s;
    }

    std::string configUrl(const XmlNode& grandchild) const {
        return SensorConfigURL(m_endpoint, toAnsi(grandchild.childText("moniker")));
    }

    // Runs for each grandchild the walk delivers, so several sensors with a matching name are all
    // switched, in walk order.
    void SwitchState(const std::string& description, const XmlNode& grandchild) {
        if (!IsSensorNamed(description, m_sensorName))
            return;
        write("Connecting to sensor GET ... ");
        std::string document;
        try {
            HttpClient client(settings());
            ServerResponse config = client.Get(configUrl(grandchild));
            // The content type decides the printed word only; the body is still edited and posted
            // after "FAIL!".
            writeLine(IsXmlResponse(config.ContentType) ? "OK." : "FAIL!");
            document = std::move(config.Body);
        } catch (const Error& e) {
            // A read that failed gives no document: posting what arrived before a dropped
            // connection would overwrite the sensor's configuration with a truncated one.
            writeLine(std::string("Failed! ") + e.what());
            return;
        }

        const auto edited = EditStateValue(document, m_value);
        // Without an editable state element nothing is posted, and the console shows just the GET
        // line.
        if (!edited)
            return;
        write("Connecting to sensor POST ... ");
        try {
            HttpClient client(settings());
            // Goes to the same URL the configuration was read from, carrying the whole document
            // and not just the changed value.
            const ServerResponse answer =
                client.Post(configUrl(grandchild), *edited, "text/xml", "*/*", "Keep-Alive");
            writeLine(IsXmlResponse(answer.ContentType) ? "OK." : "FAIL!");
        } catch (const Error& e) {
            writeLine(std::string("Failed! ") + e.what());
        }
    }

    // Flushes each piece, so that the "Connecting" text is visible while the request is still
    // waiting.
    void write(std::string_view text) {
        std::fwrite(text.data(), 1, text.size(), m_out);
        std::fflush(m_out);
    }

    void writeLine(std::string_view text) {
        write(text);
        write("\n");
    }

    std::FILE* m_out;
    ServerEndpoint m_endpoint;
    // In the code page, like the descriptions it is compared with.
    std::string m_sensorName;
    // The text to write into the document, "true" or "false", not the digit from the command line.
    std::string m_value;
};

} // namespace

int RunStateFlip(const std::vector<std::string>& parameters, std::FILE* out) {
    try {
        // The digit is compared as text, so "00", " 1" and "true" lead to the usage line, before
        // any connection is made.
        if (parameters.size() != 4 || (parameters[3] != "0" && parameters[3] != "1")) {
            std::fwrite(kUsage.data(), 1, kUsage.size(), out);
            std::fputc('\n', out);
            std::fflush(out);
            return 0;
        }
        // "1" writes "false": the state digit says whether the sensor is to be switched off.
        Program program(out, {toAnsi(parameters[0]), toAnsi(parameters[1])}, toAnsi(parameters[2]),
                        parameters[3] == "1" ? "false" : "true");
        program.FetchObjectTree();
    } catch (const std::exception& e) {
        std::fprintf(out, "Failed! %s\n", e.what());
        std::fflush(out);
    }
    return 0;
}

} // namespace orvane::stateflip
