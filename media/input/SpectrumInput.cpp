/*
 * Feeds spectrum frames from a raw or audio file to one consumer through a bounded ring that a
 * background thread fills. The open functions set up a State completely and start its thread last,
 * because the thread reads most fields without a lock. The mutex guards the ring, its two counters
 * and the end, failure and stop flags, which Read and Next use to hand frames over. Finish comes
 * after the last Next: it stops and joins the thread, and only then looks at the output the thread
 * wrote.
 */
#include "media/input/SpectrumInput.h"

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "media/files/Concat.h"
#include "media/files/TempFile.h"

namespace selv::media {
namespace {

// Frames read ahead of the one being drawn.
constexpr size_t kFramesAhead = 64;

// Drops the result of fclose, so Finish closes the spectrum output itself to learn of a late write
// error.
struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace

struct SpectrumInput::State {
  ~State() { Stop(); }

  // The source: a raw file, or an audio file and its reader.
  std::filesystem::path path;
  // Chooses between raw and reader below; the other one stays null.
  bool audio = false;
  int32_t delayMs = 0;
  ReadPlan plan;
  FilePtr raw;
  std::unique_ptr<AudioSpectrumReader> reader;
  AudioInfo info;
  // Frames in one pass over the input, fixed before the thread starts.
  int64_t count = 0;
  bool loop = false;

  // Where the audio's frames also go, and the first failure writing them.
  std::unique_ptr<TempFile> out;
  FilePtr outFile;
  // Set by the reading thread without the mutex; Finish reads it after the join.
  std::string outError;

  // Frames read and not yet taken, in a ring; the reader's end.
  std::mutex mutex;
  std::condition_variable readAhead;
  std::condition_variable taken;
  std::vector<SpectrumFrame> ring = std::vector<SpectrumFrame>(kFramesAhead);
  // Both counters only grow, and produced - consumed is the number of frames waiting, 0 to 64. A
  // frame's slot is its number modulo 64: frame 70 goes into slot 6, once frame 6 has been taken
  // from it.
  uint64_t produced = 0;
  uint64_t consumed = 0;
  bool ended = false;   // no frame will follow those in the ring
  std::string failure;  // why, when it was a failure
  bool stopping = false;
  // Used by Next alone, so it needs no lock while a single thread calls Next.
  bool silent = false;  // the run is past the input: silence from here on
  std::thread thread;

  void Start() {
    thread = std::thread([this] { Read(); });
  }

  // Can be called again, as Finish and then the destructor do: after the join the thread is no
  // longer joinable. With a spectrum output open, the join lasts until the first pass has read the
  // whole input.
  void Stop() {
    {
      // Set under the mutex, so the reader cannot test the flag, miss the notification and then
      // sleep for ever.
      std::lock_guard<std::mutex> lock(mutex);
      stopping = true;
    }
    taken.notify_all();
    if (thread.joinable()) thread.join();
  }

  // The first frame again.
  bool Rewind(std::string& error) {
    if (!audio) {
      if (std::fseek(raw.get(), 0, SEEK_SET) != 0) {
        error = Concat("cannot read spectrum file ", QuotedName(path), ": ", std::strerror(errno));
        return false;
      }
      return true;
    }
    // The old reader goes first, so two are not held at once; the new one gets the same delay and
    // plan, and so starts at the first frame again.
    reader.reset();
    reader = AudioSpectrumReader::Open(path, delayMs, error, plan);
    return reader != nullptr;
  }

  bool ReadFrame(SpectrumFrame& frame, std::string& error) {
    if (audio) return reader->Next(frame, error);
    // Read as one item of 1152 bytes, so a frame cut short counts as zero items and fails.
    if (std::fread(&frame, kSpectrumFrameBytes, 1, raw.get()) != 1) {
      error = Concat("cannot read spectrum file ", QuotedName(path), ": it ended early or a read failed");
      return false;
    }
    return true;
  }

  // After the first failed write nothing more is written, and that first message is the one Finish
  // reports.
  void Keep(const SpectrumFrame& frame) {
    if (!outFile || !outError.empty()) return;
    if (std::fwrite(&frame, kSpectrumFrameBytes, 1, outFile.get()) != 1) {
      outError = Concat("cannot write spectrum file ", QuotedName(out->Target()), ": ", std::strerror(errno));
    }
  }

  // The reading thread: the input in order, over and over with loop; the
  // first pass goes on to the end for the spectrum output even when the run
  // stopped taking frames.
  void Read() {
    for (int64_t pass = 0;; ++pass) {
      // The first pass starts where opening left the source, so only later ones rewind.
      if (pass > 0) {
        std::string error;
        if (!Rewind(error)) return End(error);
      }
      for (int64_t i = 0; i < count; ++i) {
        SpectrumFrame frame;
        std::string error;
        if (!ReadFrame(frame, error)) return End(error);
        if (pass == 0) Keep(frame);
        std::unique_lock<std::mutex> lock(mutex);
        // A full ring is filled again once half of it was taken, so the
        // drawing thread wakes this one once per half ring, not per frame.
        if (produced - consumed == ring.size()) {
          taken.wait(lock, [&] { return stopping || produced - consumed <= ring.size() / 2; });
        }
        if (stopping) {
          // The ring is bypassed from here on: nobody takes frames any more, but the output still
          // needs the rest of the first pass. The wait above no longer blocks, since stopping
          // satisfies it.
          if (pass == 0 && outFile) continue;
          return;
        }
        ring[produced % ring.size()] = frame;
        ++produced;
        lock.unlock();
        readAhead.notify_one();
      }
      // Without the count test, an empty input with loop would spin here without ever producing a
      // frame or an end.
      if (!loop || count == 0) return End({});
      std::lock_guard<std::mutex> lock(mutex);
      // Ends a first pass that went on only for the output, before another one begins.
      if (stopping) return;
    }
  }

  // An empty error means the plain end of the input. Frames still in the ring are handed out
  // before Next looks at either field.
  void End(std::string error) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      ended = true;
      failure = std::move(error);
    }
    readAhead.notify_one();
  }
};

SpectrumInput::SpectrumInput(std::unique_ptr<State> state) : state_(std::move(state)) {}
// Defaulted here because State must be complete to be destroyed; its destructor joins the thread.
SpectrumInput::~SpectrumInput() = default;

std::unique_ptr<SpectrumInput> SpectrumInput::OpenSpectrumFile(const std::filesystem::path& file, bool loop,
                                                               std::string& error) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) {
    error = Concat("spectrum file ", QuotedName(file), " does not exist or is not a regular file");
    return nullptr;
  }
  const uintmax_t size = std::filesystem::file_size(file, ec);
  if (ec) {
    error = Concat("cannot read the size of spectrum file ", QuotedName(file), ": ", ec.message());
    return nullptr;
  }
  // 2304 bytes are two frames; 2400 would leave 96 over and are refused. An empty file passes with
  // a count of 0, and Next then gives silence from the first call.
  if (size % kSpectrumFrameBytes != 0) {
    error =
        Concat("spectrum file ", QuotedName(file), " has ", size, " bytes, which is not a whole number of ",
               kSpectrumFrameBytes, "-byte frames (", size % kSpectrumFrameBytes, " bytes left over)");
    return nullptr;
  }
  auto state = std::make_unique<State>();
  state->raw.reset(std::fopen(file.c_str(), "rb"));
  if (!state->raw) {
    error = Concat("cannot open spectrum file ", QuotedName(file), ": ", std::strerror(errno));
    return nullptr;
  }
  state->path = file;
  state->count = static_cast<int64_t>(size / kSpectrumFrameBytes);
  state->loop = loop;
  state->Start();
  return std::unique_ptr<SpectrumInput>(new SpectrumInput(std::move(state)));
}

std::unique_ptr<SpectrumInput> SpectrumInput::OpenAudioFile(const std::filesystem::path& file,
                                                            int32_t delayMs, bool loop,
                                                            const std::filesystem::path& spectrumOut,
                                                            std::string& error, const ReadPlan& plan) {
  auto state = std::make_unique<State>();
  state->reader = AudioSpectrumReader::Open(file, delayMs, error, plan);
  if (!state->reader) return nullptr;
  state->audio = true;
  state->path = file;
  state->delayMs = delayMs;
  state->plan = plan;
  // A copy, so Info() does not depend on the reader, which the thread replaces on each rewind.
  state->info = state->reader->Info();
  state->count = state->reader->FrameCount();
  state->loop = loop;
  // Opened before the thread starts, so that Keep sees the file from frame 0 on.
  if (!spectrumOut.empty()) {
    state->out = std::make_unique<TempFile>(spectrumOut);
    state->outFile.reset(std::fopen(state->out->Path().c_str(), "wb"));
    if (!state->outFile) {
      error = Concat("cannot create spectrum file ", QuotedName(spectrumOut), ": ", std::strerror(errno));
      return nullptr;
    }
  }
  state->Start();
  return std::unique_ptr<SpectrumInput>(new SpectrumInput(std::move(state)));
}

int64_t SpectrumInput::FrameCount() const { return state_->count; }

const AudioInfo* SpectrumInput::Info() const { return state_->audio ? &state_->info : nullptr; }

bool SpectrumInput::Next(SpectrumFrame& frame, std::string& error) {
  State& s = *state_;
  if (s.silent) {
    frame = SpectrumFrame{};
    return true;
  }
  std::unique_lock<std::mutex> lock(s.mutex);
  // Blocks until the reader has delivered a frame or reported its end.
  s.readAhead.wait(lock, [&] { return s.produced > s.consumed || s.ended; });
  if (s.produced > s.consumed) {
    frame = s.ring[s.consumed % s.ring.size()];
    ++s.consumed;
    // The same bound the reader waits for: with 64 slots it is woken once 32 or fewer frames are
    // left.
    const bool halfTaken = s.produced - s.consumed <= s.ring.size() / 2;
    lock.unlock();
    if (halfTaken) s.taken.notify_one();
    return true;
  }
  if (!s.failure.empty()) {
    error = s.failure;
    return false;
  }
  // Past the end of the input, the host feeds silence.
  s.silent = true;
  frame = SpectrumFrame{};
  return true;
}

bool SpectrumInput::Finish(std::string& error) {
  State& s = *state_;
  s.Stop();
  // Without an output there is nothing to complete, and a read failure is left to Next to report.
  if (!s.out) return true;
  if (!s.failure.empty()) {
    error = s.failure;
    return false;
  }
  if (!s.outError.empty()) {
    error = s.outError;
    return false;
  }
  // Closing writes out what stdio still buffers, so a full disk may show only here; the file is
  // committed only after that. release() keeps the deleter from closing it a second time.
  const bool closed = std::fclose(s.outFile.release()) == 0;
  if (!closed) {
    error = Concat("cannot write spectrum file ", QuotedName(s.out->Target()), ": ", std::strerror(errno));
    return false;
  }
  return s.out->Commit(error);
}

}  // namespace selv::media
