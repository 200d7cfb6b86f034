#include "ServerOptions.h"

#include <cstdlib>

#include "platform/Error.h"

namespace orvendi::server {

namespace {

// "--name value" and "--name=value" both work.
class ArgumentReader {
public:
    explicit ArgumentReader(const std::vector<std::string>& arguments) : arguments_(arguments) {}

    bool done() const { return next_ >= arguments_.size(); }

    std::string nextName() {
        std::string argument = arguments_[next_++];
        if (const auto equals = argument.find('=');
            equals != std::string::npos && argument.rfind("--", 0) == 0) {
            inlineValue_ = argument.substr(equals + 1);
            argument.resize(equals);
        } else {
            inlineValue_.reset();
        }
        return argument;
    }

    std::string value(const std::string& name) {
        if (inlineValue_) {
            return *std::exchange(inlineValue_, std::nullopt);
        }
        if (done()) {
            throw Error(name + " needs a value");
        }
        return arguments_[next_++];
    }

private:
    const std::vector<std::string>& arguments_;
    size_t next_ = 0;
    std::optional<std::string> inlineValue_;
};

std::pair<std::string, std::string> userAccount(const std::string& text) {
    const auto colon = text.find(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == text.size()) {
        throw Error("--user needs EMAIL:PASSWORD");
    }
    return {text.substr(0, colon), text.substr(colon + 1)};
}

size_t positiveCount(const std::string& name, const std::string& text) {
    size_t used = 0;
    try {
        const unsigned long value = std::stoul(text, &used);
        if (used == text.size() && value > 0) {
            return value;
        }
    } catch (const std::exception&) {
    }
    throw Error(name + " needs a whole number above 0, not " + text);
}

} // namespace

ServerOptions ServerOptions::parse(const std::vector<std::string>& arguments) {
    ServerOptions options;
    options.dataDir = defaultDataDir();
    ArgumentReader reader(arguments);
    while (!reader.done()) {
        const std::string name = reader.nextName();
        if (name == "--help" || name == "-h") {
            options.help = true;
        } else if (name == "--listen") {
            const std::string text = reader.value(name);
            options.listen = ListenAddress::parse(text);
            if (!options.listen) {
                throw Error("--listen needs HOST:PORT (for example 127.0.0.1:3000 or [::1]:3000), "
                            "not " +
                            text);
            }
        } else if (name == "--data") {
            options.dataDir = reader.value(name);
        } else if (name == "--anon-key") {
            options.anonKey = reader.value(name);
            if (options.anonKey->empty()) {
                throw Error("--anon-key must not be empty");
            }
        } else if (name == "--user") {
            options.users.push_back(userAccount(reader.value(name)));
        } else if (name == "--asr") {
            options.asr = reader.value(name);
        } else if (name == "--asr-model") {
            options.asrModel = reader.value(name);
        } else if (name == "--smtp") {
            options.smtpUrl = reader.value(name);
        } else if (name == "--smtp-from") {
            options.smtpFrom = reader.value(name);
        } else if (name == "--tls-cert") {
            options.http.tlsCertificate = reader.value(name);
        } else if (name == "--tls-key") {
            options.http.tlsKey = reader.value(name);
        } else if (name == "--host") {
            options.http.allowedHosts.push_back(reader.value(name));
        } else if (name == "--connections-per-client") {
            options.http.connectionsPerClient = positiveCount(name, reader.value(name));
        } else {
            throw Error("Unknown option " + name + " (see --help)");
        }
    }
    if (options.http.tlsCertificate.has_value() != options.http.tlsKey.has_value()) {
        throw Error("--tls-cert and --tls-key go together");
    }
    return options;
}

std::filesystem::path ServerOptions::defaultDataDir() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome && std::filesystem::path(dataHome).is_absolute()) {
        return std::filesystem::path(dataHome) / "orvendi-server";
    }
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home ? home : ".") / ".local" / "share" / "orvendi-server";
}

std::string ServerOptions::usage() {
    return R"(Usage: orvendi-server [options]

The Orvendi backend: sign-in, speech recognition, notes and reports for the
Orvendi agent. Listens on 127.0.0.1:3000 (and [::1]:3000) unless told otherwise.

Options:
  --listen HOST:PORT     listen on this address only (port 0 picks a free port)
  --data DIR             keep data in DIR (default $XDG_DATA_HOME/orvendi-server)
  --anon-key KEY         the "apikey" the password grant requires (default: a
                         random key, generated once and kept in DIR/anon-key)
  --user EMAIL:PASSWORD  create or update a password account (repeatable)
  --asr pocketsphinx|URL recognise speech offline with pocketsphinx (default), or
                         forward audio to an OpenAI-compatible service at URL
                         (its /v1/audio/transcriptions endpoint)
  --asr-model NAME       model name sent to that service (default whisper-1)
  --smtp URL             also mail sign-in codes through this relay
                         (smtp://host:port, smtps://user:password@host)
  --smtp-from ADDRESS    sender of those mails (default orvendi@localhost)
  --tls-cert FILE        serve HTTPS with this certificate (PEM, chain first)
  --tls-key FILE         and this private key (PEM)
  --host NAME            answer only requests for this host name (repeatable;
                         others get 421)
  --connections-per-client N
                         open connections one client address may hold (32)
  --help                 show this text

Sign-in codes are always written to the log and to DIR/outbox/<address>.txt.
)";
}

} // namespace orvendi::server
