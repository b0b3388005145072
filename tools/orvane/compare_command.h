#pragma once

#include <CLI/CLI.hpp>
#include <ostream>
#include <string>

namespace orvane::tools {

// `orvane compare A.png B.png [--diff D.png]`: whether two pictures are the same, and where
// they differ.
struct CompareRequest {
  std::string a, b;
  std::string diff;  // a picture of A with the differing pixels marked; none when empty
};

// Prints the sizes, the count of differing pixels and their bounding box. Returns 0 when the
// pictures are equal, 1 when they differ (or the diff cannot be written), 2 when one cannot be
// read.
int runCompare(const CompareRequest& request, std::ostream& out, std::ostream& err);

void addCompareCommand(CLI::App& app, std::ostream& out);

}  // namespace orvane::tools
