#pragma once
// Sending one built mail (mail_message.h) with libcurl's SMTP: STARTTLS as the
// settings say (when offered, required or never), bounded waits, and an abort
// through keepGoing answering false while the transfer runs. The server
// password of ids.dat is not used (the server takes the mail without login).

#include <string>

#include "online/http_fetch.h"
#include "online/online_settings.h"

namespace sf {

struct SmtpParams {
  std::string server;
  int port = 587;
  TlsUse tls = TlsUse::IfOffered;
  std::string from;
  std::string to;
  int connectSeconds = 20;
  int stallSeconds = 60;
};

struct SendOutcome {
  bool ok = false;
  bool cancelled = false;
  std::string error;  // the cause, without the "Error: " the window puts before it
};

SendOutcome SendMail(const SmtpParams& params, const std::string& message, const KeepGoing& keepGoing = {});

}  // namespace sf
