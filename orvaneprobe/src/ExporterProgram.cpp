/*
 * Takes the exporter from its options to its exit status: it loads or builds the configuration,
 * splits the listening address, then lets an ExporterServer serve an Exporter until run() returns.
 * A configuration error ends it before anything is bound.
 */
#include "ExporterProgram.h"

#include <string>

#include "Exporter.h"
#include "ExporterServer.h"
#include "ModuleConfig.h"

namespace orvaneprobe {

namespace {

void write(std::FILE* to, const std::string& text)
{
    std::fputs(text.c_str(), to);
    // Flushed at once, because a program reading the port through a pipe would otherwise wait for
    // the buffer.
    std::fflush(to);
}

} // namespace

int RunExporter(const ProbeOptions& options, std::FILE* out, std::FILE* err)
{
    ExporterConfig config;
    try {
        config = options.ConfigFile.empty() ? DefaultExporterConfig(options.Jobs, options.TimeoutMs)
                                            : LoadExporterConfig(options.ConfigFile);
    } catch (const ConfigError& error) {
        write(err, std::string("orvane-probe: ") + error.what() + "\n");
        return kExitConfig;
    }
    // ADDRESS:PORT, an IPv6 address in brackets.
    const auto colon = options.Listen.rfind(':');
    // The last colon divides: [::1]:9100 gives host ::1 and port 9100. ParseProbeOptions refuses a
    // --listen value without a colon.
    std::string host = options.Listen.substr(0, colon);
    const std::string port = options.Listen.substr(colon + 1);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);

    // Declared outside the try block so that it outlives the server, whose sessions keep a
    // reference to it.
    Exporter exporter(std::move(config), options.MaxSearches, options.MaxQueued, err);
    try {
        ExporterServer server(exporter, host, port);
        server.run([&] { write(out, std::to_string(server.port()) + "\n"); });
        // The searches end (and their waiters are told) while the server's context still exists.
        exporter.shutdown();
    } catch (const std::exception& error) {
        write(err, std::string("orvane-probe: ") + error.what() + "\n");
        return kExitCannotListen;
    }
    return 0;
}

} // namespace orvaneprobe
