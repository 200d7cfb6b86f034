#pragma once

#include <string>

namespace orvendi::server {

// Sends plain-text mail through a relay (libcurl): "smtp://host:port" or
// "smtps://user:password@host". STARTTLS is used when the relay offers it.
class SmtpSender {
public:
    SmtpSender(std::string url, std::string from);

    // Throws orvendi::Error with libcurl's description when the relay cannot
    // be reached or refuses the message.
    void send(const std::string& to, const std::string& subject, const std::string& body) const;

private:
    std::string url_;
    std::string from_;
};

} // namespace orvendi::server
