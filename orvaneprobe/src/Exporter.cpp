/*
 * Turns HTTP requests into answers, running the searches behind /probe through a shared pool.
 * begin() answers at once whatever needs no search, and otherwise hands back a Pending that holds
 * the search and its deadline. finish() later reads what the search has found by then, leaves the
 * pool and formats the metrics. A front that must not block calls the two itself; handle() does
 * both with a wait in between. Probe scrapes are counted by outcome, in refuse() or in finish().
 */
#include "Exporter.h"

#include <cmath>
#include <map>
#include <stdexcept>

#include "ProbeRequest.h"
#include "ReportFormats.h"
#include "orvane/CodePage.h"

namespace orvaneprobe {

namespace {

constexpr const char* kPrometheusType = "text/plain; version=0.0.4; charset=utf-8";
constexpr const char* kDefaultModule = "default";

double secondsBetween(Exporter::Clock::time_point from, Exporter::Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

// Works one character at a time, so the ampersands it adds are not escaped again. Single quotes
// pass unchanged, so an attribute that takes the result must use double quotes.
std::string htmlEscape(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

} // namespace

Exporter::Exporter(ExporterConfig config, int maxSearches, int maxQueued, std::FILE* log)
    : m_config(std::move(config)), m_pool(maxSearches, maxQueued), m_log(log)
{
}

Exporter::~Exporter() { shutdown(); }

void Exporter::shutdown() { m_pool.shutdown(); }

// Counts the refusal together with the time it took. The answers for other paths and methods do
// not come through here and so stay out of the scrape counts.
ExporterReply Exporter::refuse(ScrapeOutcome outcome, int status, const std::string& reason, Clock::time_point start)
{
    m_metrics.count(outcome, secondsBetween(start, Clock::now()));
    return {status, "text/plain; charset=utf-8", reason + "\n"};
}

// Every Pending returned must be given to finish() once, because that is where the search is
// released to the pool.
std::variant<ExporterReply, Exporter::Pending> Exporter::begin(const ExporterRequest& request)
{
    const Clock::time_point start = Clock::now();
    if (request.Method != "GET" && request.Method != "HEAD")
        return ExporterReply{405, "text/plain; charset=utf-8", "only GET and HEAD are served\n"};
    // "/probe?target=h:1" splits into the path "/probe" and the query "target=h:1". Without a
    // question mark the whole target is the path. The query is a view into the request and must
    // not outlive it.
    const auto question = request.Target.find('?');
    const std::string path = request.Target.substr(0, question);
    const std::string_view query =
        question == std::string::npos ? std::string_view{} : std::string_view(request.Target).substr(question + 1);
    if (path == "/")
        return indexPage();
    if (path == "/metrics")
        return ExporterReply{200, kPrometheusType, m_metrics.format(m_pool.running(), m_pool.queued(), m_pool.started())};
    if (path != "/probe")
        return ExporterReply{404, "text/plain; charset=utf-8", "not found; see /\n"};

    Target target;
    // Points into m_config, which does not change after construction, so it stays valid without a
    // lock.
    const Module* module = nullptr;
    std::string moduleName;
    std::chrono::milliseconds limit{};
    try {
        const auto parameters = ParseQuery(query);
        const auto targetText = parameters.find("target");
        if (targetText == parameters.end() || targetText->second.empty())
            throw BadRequest("the target parameter is missing (/probe?target=HOST:PORT&module=NAME)");
        // Rethrown as BadRequest, so that a malformed target reaches the same handler as the other
        // bad parameters and is counted once.
        try {
            target = ParseTarget(targetText->second);
        } catch (const TargetError& error) {
            throw BadRequest(error.what());
        }
        const auto moduleText = parameters.find("module");
        // An empty "module=" means the same as no module parameter.
        moduleName = moduleText == parameters.end() || moduleText->second.empty() ? kDefaultModule : moduleText->second;
        const auto found = m_config.Modules.find(moduleName);
        if (found == m_config.Modules.end())
            throw BadRequest("unknown module; the configured modules are listed at /");
        module = &found->second;
        limit = ScrapeTimeLimit(request.ScrapeTimeout, module->Timeout, kMargin);
    } catch (const BadRequest& error) {
        return refuse(ScrapeOutcome::BadRequest, 400, error.what(), start);
    }
    // The login goes only where the configuration says it may: a URL anyone can type must not
    // draw the password to a server of their own.
    if (module->CarriesLogin && !module->AllowedTargets.allows(target))
        return refuse(ScrapeOutcome::Forbidden, 403, "this module may not be used for this target", start);

    Pending pending;
    pending.Start = start;
    // Measured from the arrival of the request, so time spent on parsing and joining the pool
    // comes out of the same limit.
    pending.Deadline = start + limit;
    pending.What = target.Host + ":" + target.Port + " module " + moduleName;
    try {
        pending.Search = m_pool.join(moduleName + '\n' + target.Host + ':' + target.Port, [&] {
            orvane::SearchSettings settings;
            // The server gets the texts in the same 8-bit code page as from OrvaneVideo's fields.
            settings.Endpoint = {orvane::toAnsi(target.Host), orvane::toAnsi(target.Port)};
            settings.Login = orvane::toAnsi(module->Login);
            settings.Password = orvane::toAnsi(module->Password);
            settings.ReadTimeoutMs = module->TreeTimeoutMs;
            return std::make_shared<SharedSearch>(std::move(settings),
                                                  SearchOptions{module->ParallelProbes, module->FetchFrame});
        });
    } catch (const PoolFull& error) {
        return refuse(ScrapeOutcome::Overloaded, 503, error.what(), start);
    }
    return pending;
}

// Works for an ended search and for one still running at the deadline: the snapshot is taken
// before the pool is left, and the rest is done on that copy.
ExporterReply Exporter::finish(const Pending& pending)
{
    // Ended first, then read: a search that ends in between is read whole but still counts as
    // cut short, never the other way round.
    const bool ended = pending.Search->progress().finished();
    const SearchProgress::Snapshot shot = pending.Search->progress().snapshot();
    m_pool.leave(pending.Search);
    const double seconds = secondsBetween(pending.Start, Clock::now());
    // Whether the search ended is asked first, because an unfinished one is incomplete as well and
    // would otherwise count as a failure.
    ScrapeOutcome outcome = ScrapeOutcome::Success;
    if (!ended)
        outcome = ScrapeOutcome::CutShort;
    else if (!shot.Complete)
        outcome = ScrapeOutcome::Failure;
    m_metrics.count(outcome, seconds);
    if (m_log && outcome != ScrapeOutcome::Success) {
        const std::string line = outcome == ScrapeOutcome::CutShort
                                     ? "orvane-probe: search of " + pending.What + " cut short at its time limit\n"
                                     : "orvane-probe: search of " + pending.What + " failed: " + shot.TreeError + "\n";
        // The line is put together before the lock is taken; the mutex covers just the writing, so
        // lines from different threads do not mix.
        const std::lock_guard lock(m_logMutex);
        std::fputs(line.c_str(), m_log);
        std::fflush(m_log);
    }
    PrometheusReport report;
    // Points into the local snapshot, which lives until the report has been formatted. A search
    // cut short after its tree was read still reports the sources it had.
    report.Site = shot.TreeRead ? &shot.Site : nullptr;
    report.Success = outcome == ScrapeOutcome::Success;
    report.Seconds = seconds;
    // Failed and cut-short searches answer 200 too, with the success flag telling the difference,
    // since Prometheus discards the body of any other status.
    return {200, kPrometheusType, FormatPrometheus(report)};
}

// Blocks the calling thread until the search ends or the deadline comes, and finishes in both
// cases, so the pool is always left.
ExporterReply Exporter::handle(const ExporterRequest& request)
{
    auto begun = begin(request);
    if (auto* reply = std::get_if<ExporterReply>(&begun))
        return std::move(*reply);
    const Pending& pending = std::get<Pending>(begun);
    pending.Search->progress().waitUntilFinished(pending.Deadline);
    return finish(pending);
}

ExporterReply Exporter::indexPage() const
{
    std::string body = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>orvane-probe</title></head><body>\n"
                       "<h1>orvane-probe</h1>\n"
                       "<p>Searches Orvane servers for video sources, for Prometheus.</p>\n"
                       "<ul>\n<li><a href=\"/metrics\">/metrics</a>: the exporter's own metrics</li>\n"
                       "<li>/probe?target=HOST:PORT&amp;module=NAME: one search of a server</li>\n</ul>\n"
                       "<h2>Modules</h2>\n<ul>\n";
    // The name goes into both the link and its text, so it is escaped in both places. Logins
    // appear only as a remark that the module has one.
    for (const auto& [name, module] : m_config.Modules) {
        body += "<li><a href=\"/probe?target=127.0.0.1:3107&amp;module=" + htmlEscape(name) + "\">" + htmlEscape(name) +
                "</a>" + (module.CarriesLogin ? " (with a login; for its allowed targets only)" : "") + "</li>\n";
    }
    body += "</ul>\n</body></html>\n";
    return {200, "text/html; charset=utf-8", std::move(body)};
}

} // namespace orvaneprobe
