#include "ServerOptions.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "base/Error.h"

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

    // Values up to the next option: "--name a b c".
    std::vector<std::string> values(const std::string& name) {
        std::vector<std::string> list;
        if (inlineValue_) {
            list.push_back(*std::exchange(inlineValue_, std::nullopt));
        }
        while (!done() && arguments_[next_].rfind("-", 0) != 0) {
            list.push_back(arguments_[next_++]);
        }
        if (list.empty()) {
            throw Error(name + " needs at least one value");
        }
        return list;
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

std::string readFile(const std::filesystem::path& file, const std::string& what) {
    std::ifstream stream(file);
    std::ostringstream content;
    if (!stream || !(content << stream.rdbuf())) {
        throw Error("Cannot read " + what + " from " + file.string());
    }
    return content.str();
}

std::string firstLine(const std::string& text) {
    std::string line = text.substr(0, text.find('\n'));
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return line;
}

// One EMAIL:PASSWORD per line; blank lines and lines starting with # are skipped.
std::vector<std::pair<std::string, std::string>> userFile(const std::filesystem::path& file) {
    std::istringstream lines(readFile(file, "password accounts"));
    std::vector<std::pair<std::string, std::string>> users;
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.empty() || line.front() == '#') {
            continue;
        }
        users.push_back(userAccount(line));
    }
    return users;
}

// NAME, else the first line of the file NAME_FILE names.
std::optional<std::string> secretFromEnvironment(const ServerOptions::Environment& environment,
                                                 const std::string& name) {
    if (auto value = environment(name); value && !value->empty()) {
        return value;
    }
    if (const auto file = environment(name + "_FILE"); file && !file->empty()) {
        return firstLine(readFile(*file, name));
    }
    return std::nullopt;
}

std::vector<std::string> domainList(const std::vector<std::string>& values) {
    std::vector<std::string> domains;
    for (const std::string& value : values) {
        std::istringstream parts(value);
        for (std::string domain; std::getline(parts, domain, ',');) {
            std::transform(domain.begin(), domain.end(), domain.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            if (domain.empty() || domain.find('@') != std::string::npos) {
                throw Error("--allow-signups needs domains such as example.com, not " + value);
            }
            domains.push_back(domain);
        }
    }
    return domains;
}

std::string visibleSecretNotice(const std::string& option, const std::string& instead) {
    return option + " is visible to every user of this machine (ps); prefer " + instead;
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

std::optional<std::string> ServerOptions::processEnvironment(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    return value ? std::optional<std::string>(value) : std::nullopt;
}

ServerOptions ServerOptions::parse(const std::vector<std::string>& arguments,
                                   const Environment& environment) {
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
            options.notices.push_back(visibleSecretNotice(name, "ORVENDI_ANON_KEY(_FILE)"));
        } else if (name == "--user") {
            options.users.push_back(userAccount(reader.value(name)));
            options.notices.push_back(visibleSecretNotice(name, "--user-file"));
        } else if (name == "--user-file") {
            const auto users = userFile(reader.value(name));
            options.users.insert(options.users.end(), users.begin(), users.end());
        } else if (name == "--allow-signups") {
            if (options.signupDomains && options.signupDomains->empty()) {
                throw Error("--allow-signups and --no-signups exclude each other");
            }
            const auto domains = domainList(reader.values(name));
            options.signupDomains.emplace(
                options.signupDomains.value_or(std::vector<std::string>{}));
            options.signupDomains->insert(options.signupDomains->end(), domains.begin(),
                                          domains.end());
        } else if (name == "--no-signups") {
            if (options.signupDomains && !options.signupDomains->empty()) {
                throw Error("--allow-signups and --no-signups exclude each other");
            }
            options.signupDomains.emplace();
        } else if (name == "--max-audio-seconds") {
            const std::string text = reader.value(name);
            char* end = nullptr;
            options.maxAudioSeconds = std::strtod(text.c_str(), &end);
            if (text.empty() || *end != '\0' || !(options.maxAudioSeconds >= 1)) {
                throw Error("--max-audio-seconds needs a number of seconds (at least 1), not " +
                            text);
            }
        } else if (name == "--asr") {
            options.asr = reader.value(name);
        } else if (name == "--asr-model") {
            options.asrModel = reader.value(name);
        } else if (name == "--smtp") {
            options.smtpUrl = reader.value(name);
            if (options.smtpUrl->find('@') != std::string::npos) {
                options.notices.push_back(visibleSecretNotice(name, "ORVENDI_SMTP_URL(_FILE)"));
            }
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
        } else if (name == "--listing-cache-mib") {
            const size_t mebibytes = positiveCount(name, reader.value(name));
            if (mebibytes > (SIZE_MAX >> 20)) {
                throw Error(name + " is more memory than there can be");
            }
            options.listingCacheBytes = mebibytes << 20;
        } else {
            throw Error("Unknown option " + name + " (see --help)");
        }
    }
    if (!options.anonKey) {
        options.anonKey = secretFromEnvironment(environment, "ORVENDI_ANON_KEY");
    }
    if (!options.smtpUrl) {
        options.smtpUrl = secretFromEnvironment(environment, "ORVENDI_SMTP_URL");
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
  --user EMAIL:PASSWORD  create or update a password account (repeatable; visible
                         in ps, prefer --user-file)
  --user-file FILE       password accounts, one EMAIL:PASSWORD per line
  --allow-signups DOMAIN...  only addresses of these domains may make an account
                         by signing in (others: existing accounts only)
  --no-signups           existing accounts only
  --max-audio-seconds N  refuse uploads longer than N seconds (default 1800)
  --asr pocketsphinx|URL recognise speech offline with pocketsphinx (default), or
                         forward audio to an OpenAI-compatible service at URL
                         (its /v1/audio/transcriptions endpoint)
  --asr-model NAME       model name sent to that service (default whisper-1)
  --smtp URL             mail sign-in codes through this relay
                         (smtp://host:port, smtps://user:password@host)
  --smtp-from ADDRESS    sender of those mails (default orvendi@localhost)
  --tls-cert FILE        serve HTTPS with this certificate (PEM, chain first)
  --tls-key FILE         and this private key (PEM)
  --host NAME            answer only requests for this host name (repeatable;
                         others get 421)
  --connections-per-client N
                         open connections one client address may hold (32)
  --listing-cache-mib N  memory for note listings kept for reuse (default 64)
  --help                 show this text

Without --smtp, sign-in codes are written to the log and to
DIR/outbox/<address>.txt (until spent or expired).

Environment: ORVENDI_ANON_KEY and ORVENDI_SMTP_URL, or ORVENDI_ANON_KEY_FILE and
ORVENDI_SMTP_URL_FILE naming files that hold them, keep those secrets off the
command line.
)";
}

} // namespace orvendi::server
