// A test server of remote-configuration sets on a loopback port: each request target answers
// what the test set for it (404 otherwise); the targets asked for are kept. Its HTTP library
// stays in its own unit: the TLS headers it brings clash with the shell's names.
#pragma once
#include <memory>
#include <string>
#include <vector>

namespace debug_test {

class SetServer {
public:
    SetServer();
    ~SetServer();
    SetServer(const SetServer&) = delete;
    SetServer& operator=(const SetServer&) = delete;

    /// "http://127.0.0.1:<port>".
    std::string Base() const;
    void Answer(const std::string& target, std::string body, int status = 200);
    std::vector<std::string> Targets();

private:
    struct State;
    std::unique_ptr<State> _state;
};

}  // namespace debug_test
