// The printer itself: executes what the stream reader finds, keeps the card and the answers.
// Not thread-safe; VirtualPrinter guards it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "virtual_printer/card.h"
#include "virtual_printer/state.h"
#include "virtual_printer/stream_reader.h"

namespace vprinter {

class PrinterEngine : public StreamSink {
 public:
  static constexpr std::size_t kAnswerLimit = 4096;
  static constexpr std::size_t kSessionLines = 20000;

  PrinterEngine(const PrinterState& state, const Faults& faults, std::size_t cardsKept);

  // Port side.
  std::size_t Accept(const std::uint8_t* data, std::size_t size);
  std::size_t TakeAnswer(std::uint8_t* buffer, std::size_t capacity);
  bool StatusByte(std::uint8_t* status) const;
  void PortReset();

  // The printer's clock (ms): errors that clear by themselves and delayed answers come due.
  void Tick(double nowMs);
  bool Unplugged() const { return faults_.unplugged; }
  // The port status or the status request was asked: a self-clearing error's time starts.
  void Asked();
  // Plugs the port in again: the printer comes back as after a power cycle.
  void SetUnplugged(bool on);
  // A stalled port takes nothing, and keeps everything it has read.
  bool Stalled() const { return stalled_; }
  void SetStalled(bool on);

  // Front panel and test hooks.
  void PressButton();
  // An error raised while another stands waits behind it and stands once the one before clears by itself.
  void RaiseError(int code, long clearsAfterMs = -1);
  void Arm(const FaultTrigger& trigger);
  void Disarm() { triggers_.clear(); }
  std::vector<FaultTrigger> Armed() const;
  std::vector<int> ErrorsBehind() const;
  // A reset, a cancel or a port reset ends a command or parameter error that strict mode raised
  // (the cancel flush of a job completes a cut block with filler bytes); other errors stay.
  void EndStrictError();
  const PrinterState& State() const { return state_; }
  const Faults& CurrentFaults() const { return faults_; }
  void ReplaceState(const PrinterState& state, const Faults& faults);
  // The state another instance of this printer left (another program's): a card held here that is not
  // the one it says is inside was dealt with there and is forgotten.
  void TakeOverState(const PrinterState& state, const Faults& faults);
  // A card the state says is inside but that this printer does not hold was left by a program stopped
  // in the middle of it: it comes out rejected.
  void RejectCardLeftInside();
  // The spooler's job of the cards taken from now on (0: none known).
  void SetJob(unsigned long job) { job_ = job; }

  // What the printer produced.
  std::vector<std::shared_ptr<const PrintedCard>> TakeFinished();
  unsigned TakeSleepMs();
  bool TakeDirty();
  std::vector<std::shared_ptr<const PrintedCard>> KeptCards() const;
  unsigned long CardsOut() const { return cardsOut_; }
  bool CardInPrinter() const { return card_ != nullptr; }
  std::vector<std::string> Transcript() const;
  const std::vector<std::string>& Anomalies() const { return anomalies_; }
  const std::map<std::string, long>& HeadSettings() const { return head_; }
  bool ReaderIdle() const { return reader_.Idle(); }
  std::string ReaderPosition() const { return reader_.Position(); }
  // Finishes a card left in the printer (offline decoding at the end of a stream).
  void EjectUnfinished();

  // StreamSink.
  void OnCommand(const std::string& text) override;
  void OnImage(ImageBlock&& block) override;
  void OnFirmware(std::size_t size, bool checkOk, bool closed) override;
  void OnAnomaly(const std::string& what) override;

 private:
  struct Area {
    long x, y, w, h, mode;
  };
  using Handler = void (PrinterEngine::*)(const std::vector<std::string>& args, const std::string& rest);
  struct CommandInfo {
    Handler handler;
    bool mechanism;  // needs the card transport or the print head: refused while an error stands
  };
  static const std::map<std::string, CommandInfo>& Commands();

  void Log(const std::string& line);
  void Note(const std::string& note);
  void Anomaly(const std::string& what, int strictCode);
  bool Args(const std::vector<std::string>& args, std::size_t count);
  bool Number(const std::vector<std::string>& args, std::size_t index, long low, long high, long* value);
  void Answer(const std::string& data);
  void Queue(const std::string& bytes);

  struct ArmedTrigger {
    FaultTrigger trigger;
    long seen = 0;              // commands of its mnemonic since it was armed
    std::size_t imageBase = 0;  // images started when it was armed
  };
  struct Behind {
    int code;
    long clearsAfterMs;
  };
  // A trigger struck: its error stands, or the port goes.
  void Strike(const FaultTrigger& trigger, const std::string& where);
  // Whether a command trigger strikes at this command (which is then not executed).
  bool StrikesAtCommand(const std::string& mnemonic, const std::string& text);
  // How many bytes Accept may feed before the next image trigger must be looked at again.
  std::size_t ImageStep(std::size_t wanted);
  void StrikeInImages();
  void StandNext();
  void RunHeldAgain();

  bool TakeCard();
  bool UseRibbon();
  void Print(Panel panel, const Plane& source, bool everywhere);
  void FinishCard(bool rejected, const std::string& why);
  void DropCard(const std::string& why);
  static Plane AreaMask(const std::vector<Area>& areas);
  bool ReadArea(const std::vector<std::string>& args, Area* area);

  // Commands.
  void Master(const std::vector<std::string>&, const std::string&);
  void Job(const std::vector<std::string>&, const std::string&);
  void Sxy(const std::vector<std::string>&, const std::string&);
  void HeadPanel(const std::vector<std::string>&, const std::string&);
  void HeadValue(const std::vector<std::string>&, const std::string&);
  void ClearDye(const std::vector<std::string>&, const std::string&);
  void PrintDye(const std::vector<std::string>&, const std::string&);
  void ClearMono(const std::vector<std::string>&, const std::string&);
  void MonoHeader(const std::vector<std::string>&, const std::string&);
  void PrintBlack(const std::vector<std::string>&, const std::string&);
  void PrintHologram(const std::vector<std::string>&, const std::string&);
  void HologramArea(const std::vector<std::string>&, const std::string&);
  void SkipPanel(const std::vector<std::string>&, const std::string&);
  void ClearVarnish(const std::vector<std::string>&, const std::string&);
  void VarnishArea(const std::vector<std::string>&, const std::string&);
  void PrintVarnish(const std::vector<std::string>&, const std::string&);
  void Turn(const std::vector<std::string>&, const std::string&);
  void Eject(const std::vector<std::string>&, const std::string&);
  void Insert(const std::vector<std::string>&, const std::string&);
  void Cancel(const std::vector<std::string>&, const std::string&);
  void MagneticOpen(const std::vector<std::string>&, const std::string&);
  void MagneticTrack(const std::vector<std::string>&, const std::string&);
  void MagneticEncode(const std::vector<std::string>&, const std::string&);
  void MagneticRead(const std::vector<std::string>&, const std::string&);
  void EncoderPosition(const std::vector<std::string>&, const std::string&);
  void EncoderCoercivity(const std::vector<std::string>&, const std::string&);
  void EncoderDensity(const std::vector<std::string>&, const std::string&);
  void EncoderFormat(const std::vector<std::string>&, const std::string&);
  void ErrorStatus(const std::vector<std::string>&, const std::string&);
  void RibbonQuery(const std::vector<std::string>&, const std::string&);
  void RibbonLength(const std::vector<std::string>&, const std::string&);
  void Version(const std::vector<std::string>&, const std::string&);
  void ReadValue(const std::vector<std::string>&, const std::string&);
  void Serial(const std::vector<std::string>&, const std::string&);
  void PanelCount(const std::vector<std::string>&, const std::string&);
  void SingleFeed(const std::vector<std::string>&, const std::string&);
  void TestCard(const std::vector<std::string>&, const std::string&);
  void Slave(const std::vector<std::string>&, const std::string&);
  void Offset(const std::vector<std::string>&, const std::string&);
  void Reset(const std::vector<std::string>&, const std::string&);
  void Clean(const std::vector<std::string>&, const std::string&);
  void CheckStatus(const std::vector<std::string>&, const std::string&);

  PrinterState state_;
  Faults faults_;
  std::size_t cardsKept_;
  StreamReader reader_;
  std::string mnemonic_;  // of the command being executed
  std::string commandText_;

  // Image memory.
  std::array<Plane, 4> dye_;
  Plane mono_;            // 1 where the black / hologram panel goes
  std::vector<Area> hologramAreas_;
  Plane varnishImage_;
  std::vector<Area> varnishAreas_;
  bool varnishDefined_ = false;

  // The card in the printer.
  std::unique_ptr<PrintedCard> card_;
  int side_ = 0;
  bool ribbonUsed_ = false;
  std::vector<std::string> cardLog_;

  // Magnetic block being received.
  std::array<std::string, 3> tracks_;
  std::array<bool, 3> trackSet_{};

  // Answers.
  std::string pendingData_;
  long pendingNak_ = -1;  // cleaning: the action bits answered as NAK n EOT
  std::string out_;
  std::size_t cleaningStep_ = 0;
  std::string held_;  // command refused by the error it raised; runs again at the button
  bool strictError_ = false;  // the standing error was raised by strict mode

  // Armed faults, errors waiting behind the standing one, answers not yet due, the clock.
  std::vector<ArmedTrigger> triggers_;
  std::deque<Behind> behind_;
  double clearsAt_ = -1;  // when the standing error clears by itself
  long clearsAfterMs_ = -1;  // its time, counted from when the printer was first asked about it
  struct Delayed {
    double due;
    std::string bytes;
  };
  std::deque<Delayed> delayed_;
  double now_ = 0;
  unsigned long answersGiven_ = 0;
  bool garbleNext_ = false;
  bool stalled_ = false;  // an armed garble struck: the next answer is garbage
  bool replaying_ = false;  // a held command runs again: armed faults have counted it already

  std::map<std::string, long> head_;
  std::deque<std::string> session_;
  std::vector<std::string> anomalies_;
  std::deque<std::shared_ptr<const PrintedCard>> kept_;
  std::vector<std::shared_ptr<const PrintedCard>> finished_;
  unsigned long cardsOut_ = 0;
  unsigned long job_ = 0;
  unsigned sleepMs_ = 0;
  bool dirty_ = false;
};

}  // namespace vprinter
