/*
 * Plays a recorded printer stream into a VirtualPrinter that works in the output directory, then
 * reports in one text whatever went wrong. The overload for a byte vector wraps it as a
 * StreamSource and calls the other one, which pulls pieces until the source gives 0 bytes. The
 * printer has to be set up before the first Write, and its findings are gathered after the last
 * one.
 */
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>

#include "virtual_printer/decode.h"
#include "virtual_printer/printer.h"

namespace vprinter {

bool DecodeStreamToDirectory(const std::vector<std::uint8_t>& stream, const std::string& outDir,
                             std::string* error) {
  std::size_t done = 0;
  // Once everything is handed out, n becomes 0, which is the end signal the reading loop waits
  // for. done is captured by reference to keep the place between calls; the source is used only
  // within this function, so the reference stays valid.
  const StreamSource source = [&stream, &done](std::uint8_t* buffer, std::size_t capacity) {
    const std::size_t n = std::min(capacity, stream.size() - done);
    std::copy_n(stream.data() + done, n, buffer);
    done += n;
    return n;
  };
  return DecodeStreamToDirectory(source, outDir, error);
}

bool DecodeStreamToDirectory(const StreamSource& source, const std::string& outDir, std::string* error) {
  std::string problems;
  const auto problem = [&problems](const std::string& what) { problems += (problems.empty() ? "" : "; ") + what; };
  std::error_code code;
  std::filesystem::create_directories(outDir, code);
  if (code) {
    if (error) *error = "cannot create " + outDir + ": " + code.message();
    return false;
  }
  PrinterOptions options;
  options.stateDir = outDir;
  options.persist = false;
  options.cardsKept = 1;
  VirtualPrinter printer(options);
  // A decoding is read panel by panel, and a long batch must not run the ribbon out.
  PrinterState state = printer.State();
  state.panelPictures = true;
  state.ribbonRemaining = std::numeric_limits<long>::max();
  printer.SetState(state);
  std::vector<std::uint8_t> piece(1 << 16);
  for (bool stuck = false; !stuck;) {
    const std::size_t size = source(piece.data(), piece.size());
    if (size == 0) break;
    // Write may take less than it is offered, so the rest is offered again from the first byte not
    // taken. If it takes nothing, another try could go on forever, so both loops end.
    for (std::size_t done = 0; done < size;) {
      std::size_t taken = 0;
      printer.Write(piece.data() + done, size - done, &taken);
      if (taken == 0) {
        stuck = true;
        break;
      }
      done += taken;
    }
  }
  // Idle and Position are asked before EjectUnfinished, while the printer still stands where the
  // stream left it.
  if (!printer.Idle()) problem("the stream ends " + printer.Position());
  printer.EjectUnfinished();
  const std::vector<std::string> anomalies = printer.Anomalies();
  // Lists at most five anomalies: with eight, five are named and the text adds "3 more problems".
  for (std::size_t i = 0; i < anomalies.size() && i < 5; ++i) problem(anomalies[i]);
  if (anomalies.size() > 5) problem(std::to_string(anomalies.size() - 5) + " more problems, see transcript.txt");
  for (const std::string& fileError : printer.FileErrors()) problem(fileError);

  std::ofstream transcript(outDir + "/transcript.txt", std::ios::binary | std::ios::trunc);
  for (const std::string& line : printer.Transcript()) transcript << line << "\n";
  // Closing flushes the buffered text, so that a failure to write it shows in the check that
  // follows.
  transcript.close();
  if (!transcript) problem("cannot write " + outDir + "/transcript.txt");
  if (error) *error = problems;
  return problems.empty();
}

}  // namespace vprinter
