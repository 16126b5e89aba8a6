// A language monitor of the tests' own: answers printer requests from a table, records every request's
// bytes and every job's document name, and passes job data to the port below.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#define STUBMON_API __attribute__((visibility("default")))

namespace stubmon {

struct Control {
  std::mutex mutex;
  std::map<std::string, std::string> answers;  // request bytes -> answer bytes
  std::vector<std::string> requests;           // request bytes as they arrived, in order
  std::vector<std::string> documents;          // document names of the jobs started
};

STUBMON_API Control& State();
STUBMON_API void Reset();
STUBMON_API void Answer(const std::string& request, const std::string& answer);
STUBMON_API std::vector<std::string> Requests();
STUBMON_API std::vector<std::string> Documents();

}  // namespace stubmon
