#pragma once
// An HTTP server on 127.0.0.1 and an ephemeral port that answers every request with one fault, for
// testing how the game's clients fall back. Stalls last `stall` at most, and end early when the
// client hangs up or the server goes, so a test never waits on them.
#include <atomic>
#include <chrono>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace testnet {

enum class Fault {
    Refuse,            // nothing listens: the connection is refused
    Silent,            // accepts, reads the request, never answers
    HeadersThenStall,  // a 200 head announcing a body, then nothing
    Trickle,           // a 200 whose body comes one byte a second
    RandomBytes,       // 200 with 4 KiB of random bytes; these garbage answers claim to be text/plain
    Html,              // 200 with a web page as text/html (a captive portal's)
    NulBytes,          // 200 with text broken by NUL bytes
    InvalidUtf8,       // 200 with lines of invalid UTF-8
    HugeBody,          // 200 with a 10 MB body, its length announced
    HugeStream,        // 200 with a 10 MB body that ends when the connection does, no length given
    Status500,         // 500 with a short body
    CloseMidBody,      // 200 announcing 1000 bytes, closed after 100
};

inline constexpr Fault kAllFaults[] = {Fault::Refuse,      Fault::Silent,   Fault::HeadersThenStall, Fault::Trickle,
                                       Fault::RandomBytes, Fault::Html,     Fault::NulBytes,         Fault::InvalidUtf8,
                                       Fault::HugeBody,    Fault::HugeStream, Fault::Status500,      Fault::CloseMidBody};

const char* FaultName(Fault fault);
// How GoogleTest prints a fault in a case's name and messages.
inline void PrintTo(Fault fault, std::ostream* out) { *out << FaultName(fault); }
// Whether the fault keeps the client waiting until its own timeout.
bool Stalls(Fault fault);
// The body a 200 fault sends (empty for the others).
std::string FaultBody(Fault fault);

class FaultServer {
public:
    explicit FaultServer(Fault fault, std::chrono::milliseconds stall = std::chrono::seconds(10));
    ~FaultServer();
    FaultServer(const FaultServer&) = delete;
    FaultServer& operator=(const FaultServer&) = delete;

    // "http://127.0.0.1:PORT", without a trailing slash.
    std::string BaseUrl() const;
    int port() const { return port_; }
    // Requests whose head arrived.
    int requests() const { return requests_.load(); }

private:
    void Accept();
    void Serve(int fd);
    // Waits up to `for` for the stop signal or the client to hang up; false when either came.
    bool Hold(int fd, std::chrono::milliseconds wait);
    bool SendAll(int fd, const char* data, size_t size);

    const Fault fault_;
    const std::chrono::milliseconds stall_;
    int listenFd_ = -1;
    int stopPipe_[2] = {-1, -1};
    int port_ = 0;
    std::atomic<int> requests_{0};
    std::thread acceptThread_;
    std::mutex mutex_;
    std::vector<std::thread> workers_;
};

}  // namespace testnet
