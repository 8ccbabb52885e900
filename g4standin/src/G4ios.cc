// SPDX-License-Identifier: BSD-3-Clause
#include "G4ios.hh"
#include "G4UIsession.hh"
#include "G4coutDestination.hh"
#include "StandInStreams.hh"

#include <streambuf>
#include <string>

namespace {

// Collects characters until a flush and then hands the collected text, as
// Geant4's G4strstreambuf does, to the destination of its stream.
class G4StandInStreamBuf : public std::streambuf {
 public:
  explicit G4StandInStreamBuf(const bool isError) : fIsError(isError) {}
  void SetDestination(G4coutDestination* const destination) { fDestination = destination; }

 protected:
  // The buffer sets up no put area, so single characters arrive here one at a time. not_eof()
  // reports success even when `c` is eof.
  int_type overflow(const int_type c) override
  {
    if (!traits_type::eq_int_type(c, traits_type::eof()))
      fBuffer.push_back(traits_type::to_char_type(c));
    return traits_type::not_eof(c);
  }

  std::streamsize xsputn(const char* const s, const std::streamsize n) override
  {
    fBuffer.append(s, static_cast<std::size_t>(n));
    return n;
  }

  // Runs on each flush. With nothing collected the destination is not called, so it never receives
  // an empty text from here.
  int sync() override
  {
    if (fBuffer.empty())
      return 0;
    // The destination may print again; hand over a detached copy.
    const G4String text(fBuffer);
    // Cleared before the delivery, not after: otherwise a flush from within the destination would
    // send the same text again, and clearing later would drop what it printed.
    fBuffer.clear();
    if (fDestination)
      fIsError ? fDestination->ReceiveG4cerr(text) : fDestination->ReceiveG4cout(text);
    else
      (fIsError ? std::cerr : std::cout) << text << std::flush;
    return 0;
  }

 private:
  const bool fIsError;
  G4coutDestination* fDestination = nullptr;
  std::string fBuffer;
};

// Defined ahead of the streams that point to them: objects in one file are constructed in order of
// definition and destroyed in reverse.
G4StandInStreamBuf gCoutBuf(false);
G4StandInStreamBuf gCerrBuf(true);

}  // namespace

std::ostream G4cout(&gCoutBuf);
std::ostream G4cerr(&gCerrBuf);

namespace g4standin {

// Flushing first delivers text printed so far to the old destination, which must therefore still
// exist during this call.
void
SetStreamDestination(G4coutDestination* const destination)
{
  G4cout.flush();
  G4cerr.flush();
  gCoutBuf.SetDestination(destination);
  gCerrBuf.SetDestination(destination);
}

}  // namespace g4standin

// Writes to std::cout itself; printing to G4cout would lead back to this destination. The other
// receivers below do the same with their streams.
G4int
G4coutDestination::ReceiveG4cout(const G4String& msg)
{
  std::cout << msg << std::flush;
  return 0;
}

G4int
G4coutDestination::ReceiveG4cerr(const G4String& msg)
{
  std::cerr << msg << std::flush;
  return 0;
}

G4int
G4UIsession::ReceiveG4cout(const G4String& coutString)
{
  std::cout << coutString << std::flush;
  return 0;
}

G4int
G4UIsession::ReceiveG4cerr(const G4String& cerrString)
{
  std::cerr << cerrString << std::flush;
  return 0;
}
