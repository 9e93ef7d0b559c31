// The compiler may run the derive on several threads at once. Every CLI
// fixture, in every edition, is expanded from eight threads together, round
// after round, and each result must equal the one a single thread got. Under
// ThreadSanitizer (ZORVEX_TSAN) the same run also shows any shared state
// touched without synchronization.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "lexer.h"
#include "run_file.h"

namespace zx {
namespace {

constexpr int THREADS = 8;
constexpr int ROUNDS = 4;

struct Job {
  std::string name;
  std::string source;
  Edition edition;
};

std::vector<Job> fixture_jobs() {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(ZORVEX_CLI_FIXTURES)) {
    if (entry.path().extension() == ".rs") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  std::vector<Job> jobs;
  for (const std::filesystem::path& file : files) {
    std::ifstream in(file, std::ios::binary);
    std::string source{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    for (Edition edition :
         {Edition::Rust2015, Edition::Rust2018, Edition::Rust2021, Edition::Rust2024}) {
      jobs.push_back(Job{file.filename().string(), source, edition});
    }
  }
  return jobs;
}

FileRun run(const Job& job) {
  RunOptions options;
  options.raw = true;
  options.edition = job.edition;
  return run_file(job.name, job.source, options);
}

bool same(const FileRun& a, const FileRun& b) {
  if (a.status != b.status || a.pieces.size() != b.pieces.size()) return false;
  for (size_t i = 0; i < a.pieces.size(); ++i) {
    if (a.pieces[i].diagnostic != b.pieces[i].diagnostic || a.pieces[i].text != b.pieces[i].text) {
      return false;
    }
  }
  return true;
}

TEST(Threads, EveryFixtureExpandsTheSameOnEightThreads) {
  const std::vector<Job> jobs = fixture_jobs();
  ASSERT_GE(jobs.size(), 4u * 5u) << "fixtures not found in " << ZORVEX_CLI_FIXTURES;
  std::vector<FileRun> expected;
  for (const Job& job : jobs) expected.push_back(run(job));

  // Each thread keeps its own list of differences; gtest is only asked from
  // this thread, after the others are done.
  std::vector<std::vector<std::string>> differences(THREADS);
  std::latch start(THREADS);
  std::vector<std::thread> threads;
  for (int t = 0; t < THREADS; ++t) {
    threads.emplace_back([&, t] {
      start.arrive_and_wait();
      for (int round = 0; round < ROUNDS; ++round) {
        // Threads walk the fixtures from different places, so different
        // inputs are expanded at the same moment.
        for (size_t k = 0; k < jobs.size(); ++k) {
          size_t i = (k + static_cast<size_t>(t) * jobs.size() / THREADS) % jobs.size();
          if (!same(run(jobs[i]), expected[i])) {
            differences[t].push_back(jobs[i].name + " (edition " +
                                     std::string(edition_name(jobs[i].edition)) + "), round " +
                                     std::to_string(round));
          }
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < THREADS; ++t) {
    for (const std::string& d : differences[t]) ADD_FAILURE() << "thread " << t << ": " << d;
  }
}

}  // namespace
}  // namespace zx
