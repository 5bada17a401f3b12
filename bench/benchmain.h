#pragma once

#include <benchmark/benchmark.h>

#include <vector>

namespace benchsupport {

// The report the command line asks for, and whether a benchmark stopped on an error.
class ErrorWatchReporter : public benchmark::BenchmarkReporter
{
public:
    explicit ErrorWatchReporter(benchmark::BenchmarkReporter *shown)
        : m_shown(shown)
    {
    }
    bool ReportContext(const Context &context) override { return m_shown->ReportContext(context); }
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs)
            m_failed = m_failed || run.error_occurred;
        m_shown->ReportRuns(runs);
    }
    void Finalize() override { m_shown->Finalize(); }
    bool failed() const { return m_failed; }

private:
    benchmark::BenchmarkReporter *m_shown;
    bool m_failed = false;
};

// Runs the benchmarks the command line chose and gives the program's status: 1 when one
// of them stopped on an error, so that a run without figures never passes for one with
// them.
inline int runBenchmarks(int &argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    ErrorWatchReporter reporter(benchmark::CreateDefaultDisplayReporter());
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.failed() ? 1 : 0;
}

} // namespace benchsupport
