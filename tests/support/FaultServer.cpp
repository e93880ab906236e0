/*
 * Acts out one chosen HTTP failure for clients on the loopback address. The constructor binds the
 * socket and starts an accept thread, which gives each connection a worker thread that reads the
 * request head and then answers, stalls or breaks off as the fault says. The threads share the
 * stop pipe: their waits poll its read end beside the socket, and nothing is ever written to it.
 * Closing the write end in the destructor therefore wakes all of them at once, after which they
 * are joined and the descriptors closed.
 */
#include "tests/support/FaultServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <random>
#include <stdexcept>

namespace testnet {

namespace {

using namespace std::chrono_literals;

constexpr size_t kHugeBytes = 10'000'000;

// `lengthLine` must be a whole header line with its CRLF, as Length() makes it, or empty to
// announce no length.
std::string Head(int status, const char* reason, const std::string& lengthLine, const char* type = "text/plain") {
    return "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\nContent-Type: " + type + "\r\n" + lengthLine +
           "Connection: close\r\n\r\n";
}

std::string Length(size_t n) { return "Content-Length: " + std::to_string(n) + "\r\n"; }

}  // namespace

// With no default case, a compiler that checks enum switches can point out a new fault without a
// name; "?" is left for values outside the enum.
const char* FaultName(Fault fault) {
    switch (fault) {
        case Fault::Refuse: return "Refuse";
        case Fault::Silent: return "Silent";
        case Fault::HeadersThenStall: return "HeadersThenStall";
        case Fault::Trickle: return "Trickle";
        case Fault::RandomBytes: return "RandomBytes";
        case Fault::Html: return "Html";
        case Fault::NulBytes: return "NulBytes";
        case Fault::InvalidUtf8: return "InvalidUtf8";
        case Fault::HugeBody: return "HugeBody";
        case Fault::HugeStream: return "HugeStream";
        case Fault::Status500: return "Status500";
        case Fault::CloseMidBody: return "CloseMidBody";
    }
    return "?";
}

// These are the faults for which Serve uses `stall_`; keep the two in step.
bool Stalls(Fault fault) {
    return fault == Fault::Silent || fault == Fault::HeadersThenStall || fault == Fault::Trickle;
}

// Serve builds the bodies of Trickle, HugeBody, HugeStream and CloseMidBody itself, so those give
// an empty string here too.
std::string FaultBody(Fault fault) {
    switch (fault) {
        case Fault::RandomBytes: {
            // The fixed seed gives the same 4096 bytes on every call, so a test can compare what
            // it received with a second call.
            std::mt19937 random(23);
            std::string body(4096, '\0');
            for (char& c : body) c = static_cast<char>(random() & 0xFF);
            return body;
        }
        case Fault::Html:
            return "<!DOCTYPE html>\n<html><head><title>Sign in</title></head>\n"
                   "<body><h1>Welcome</h1><p>Please accept the terms;0;1</p>\n"
                   "<form action=\"/login\"><input name=\"user\"></form></body></html>\n";
        // The explicit size counts the NULs, the last one included; without it the string would
        // end after "Ann", 3 bytes instead of 24.
        case Fault::NulBytes: return std::string("Ann\0;12;3\n\0\0\0\nB\0b;7;1\n0\0", 24);
        case Fault::InvalidUtf8:
            return "\xC3\x28;100;1\n\xFF\xFE;5;2\n\xED\xA0\x80;9;3\nab\xF0\x28\x8C\xBC;1;4\n\xC0\xAF\n";
        default: return {};
    }
}

FaultServer::FaultServer(Fault fault, std::chrono::milliseconds stall) : fault_(fault), stall_(stall) {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The zeroed port asks the kernel for any free one; getsockname below tells which it chose.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (listenFd_ < 0 || ::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
        throw std::runtime_error("fault server: cannot bind");
    socklen_t len = sizeof addr;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    if (::pipe2(stopPipe_, O_CLOEXEC) != 0) throw std::runtime_error("fault server: no pipe");
    // Bound but not listening: the port stays ours and connections to it are refused.
    if (fault_ == Fault::Refuse) return;
    // Listening starts before the constructor returns, so a client may connect at once: the
    // backlog holds it until the accept thread runs.
    if (::listen(listenFd_, 16) != 0) throw std::runtime_error("fault server: cannot listen");
    acceptThread_ = std::thread([this] { Accept(); });
}

FaultServer::~FaultServer() {
    ::close(stopPipe_[1]);  // wakes every wait
    if (acceptThread_.joinable()) acceptThread_.join();
    // With the accept thread joined, `workers_` can no longer grow, so the loop needs no lock. The
    // descriptors are closed only after this, as a running thread could still be polling them.
    for (std::thread& t : workers_) t.join();
    ::close(stopPipe_[0]);
    ::close(listenFd_);
}

std::string FaultServer::BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

void FaultServer::Accept() {
    for (;;) {
        pollfd fds[2] = {{listenFd_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) continue;
        // A closed write end shows up as POLLHUP, which poll reports unasked, so any event here
        // means stop.
        if (fds[1].revents) return;
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        std::lock_guard lock(mutex_);
        // The worker owns `fd`: Serve may return from anywhere and the close still follows.
        // Finished threads stay in the list until the destructor joins them.
        workers_.emplace_back([this, fd] {
            Serve(fd);
            ::close(fd);
        });
    }
}

bool FaultServer::Hold(int fd, std::chrono::milliseconds wait) {
    // The end is fixed once, so bytes from the client don't prolong the wait.
    const auto end = std::chrono::steady_clock::now() + wait;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        // Also keeps a negative timeout, which means forever, away from poll. A remainder of 0.4
        // ms is cut to 0 and counts as over.
        if (left <= 0ms) return true;
        pollfd fds[2] = {{fd, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
        if (::poll(fds, 2, static_cast<int>(left.count())) < 0) continue;
        if (fds[1].revents) return false;
        if (fds[0].revents) {
            char buf[512];
            // Bytes that do arrive are thrown away; left unread, they would make each poll return
            // at once.
            if (::recv(fd, buf, sizeof buf, 0) <= 0) return false;  // hung up
        }
    }
}

// True once the kernel has taken all the bytes, which doesn't mean the client has read them. There
// is no overall deadline: a slow client is waited for until it hangs up or the server stops.
bool FaultServer::SendAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        pollfd fds[2] = {{fd, POLLOUT, 0}, {stopPipe_[0], POLLIN, 0}};
        if (::poll(fds, 2, 1000) < 0) continue;
        if (fds[1].revents) return false;
        // No event at all is just the 1 s timeout, so try again; an event without POLLOUT is an
        // error or a hang-up.
        if (!(fds[0].revents & POLLOUT)) {
            if (fds[0].revents) return false;
            continue;
        }
        // MSG_NOSIGNAL keeps a vanished client from killing the test process with SIGPIPE.
        // MSG_DONTWAIT makes a full buffer give a partial send or EAGAIN, where a blocking send
        // would not notice the stop pipe.
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

void FaultServer::Serve(int fd) {
    // The request head; a GET has no body.
    std::string head;
    // The whole text is searched each time because the blank line may be split between two reads.
    // A head that reaches 64 KiB without one is answered as it is.
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 64 * 1024) {
        pollfd fds[2] = {{fd, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
        if (::poll(fds, 2, 5000) <= 0 || fds[1].revents) return;
        char buf[4096];
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) return;
        head.append(buf, static_cast<size_t>(n));
    }
    // Counted before any answer goes out, so a client that has its answer finds its request in
    // requests().
    ++requests_;
    // Cases that `return` have the connection closed at once; those that `break` go on to the
    // orderly ending below the switch.
    switch (fault_) {
        case Fault::Refuse: return;
        case Fault::Silent: Hold(fd, stall_); return;
        case Fault::HeadersThenStall: {
            const std::string h = Head(200, "OK", Length(100));
            if (SendAll(fd, h.data(), h.size())) Hold(fd, stall_);
            return;
        }
        case Fault::Trickle: {
            const std::string body = "Trickler;1500;7\n";
            const std::string h = Head(200, "OK", Length(body.size()));
            if (!SendAll(fd, h.data(), h.size())) return;
            // The 16 bytes need about 16 s, so with the default stall of 10 s the client gets
            // roughly ten of them and then a close.
            const auto end = std::chrono::steady_clock::now() + stall_;
            for (char c : body) {
                if (std::chrono::steady_clock::now() >= end || !SendAll(fd, &c, 1) || !Hold(fd, 1s)) return;
            }
            return;
        }
        case Fault::RandomBytes:
        case Fault::Html:
        case Fault::NulBytes:
        case Fault::InvalidUtf8: {
            const std::string body = FaultBody(fault_);
            const char* type = fault_ == Fault::Html ? "text/html; charset=utf-8" : "text/plain";
            const std::string answer = Head(200, "OK", Length(body.size()), type) + body;
            SendAll(fd, answer.data(), answer.size());
            break;
        }
        case Fault::HugeBody:
        case Fault::HugeStream: {
            const std::string h = Head(200, "OK", fault_ == Fault::HugeBody ? Length(kHugeBytes) : std::string());
            if (!SendAll(fd, h.data(), h.size())) return;
            const std::string chunk(64 * 1024, 'x');
            // The last chunk is cut to fit the announced length: 152 chunks of 65536 make 9961472
            // bytes, leaving 38528 for the 153rd.
            for (size_t sent = 0; sent < kHugeBytes; sent += chunk.size())
                if (!SendAll(fd, chunk.data(), std::min(chunk.size(), kHugeBytes - sent))) return;
            break;
        }
        case Fault::Status500: {
            const std::string answer = Head(500, "Internal Server Error", Length(5)) + "error";
            SendAll(fd, answer.data(), answer.size());
            break;
        }
        case Fault::CloseMidBody: {
            const std::string answer = Head(200, "OK", Length(1000)) + std::string(100, 'a');
            SendAll(fd, answer.data(), answer.size());
            return;  // closed with 900 bytes owed
        }
    }
    ::shutdown(fd, SHUT_WR);
    Hold(fd, 1s);  // lets the client read to the end before the close
}

}  // namespace testnet
