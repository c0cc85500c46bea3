/*
 * Wraps one WebKit custom-scheme request so the core can read its URL and answer it once with a
 * status, headers and body. The task keeps a reference to the request until respond() finishes it.
 * respond() then drops the reference, which turns later calls into no-ops and stops the destructor
 * from failing the request.
 */
#include "platform/linux/LinuxSchemeTask.h"

#include <strings.h>

#include <libsoup/soup.h>

namespace brindlow::lnx {

LinuxSchemeTask::LinuxSchemeTask(WebKitURISchemeRequest* request)
    : request_(retain(request)) {}

LinuxSchemeTask::~LinuxSchemeTask() {
  // Only a request that is still held here is unanswered, because respond() clears it.
  if (!request_) return;
  const GErrorPtr error(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, "no response"));
  webkit_uri_scheme_request_finish_error(request_.get(), error.get());
}

std::optional<std::string> LinuxSchemeTask::requestUrl() const {
  if (!request_) return std::nullopt;
  const char* uri = webkit_uri_scheme_request_get_uri(request_.get());
  if (!uri) return std::nullopt;
  return std::string(uri);
}

// Only the first call has an effect: it finishes and drops the request, and later calls return at
// the top.
void LinuxSchemeTask::respond(int status, platform::HttpHeaders headers, std::vector<uint8_t> body) {
  if (!request_) return;
  // g_bytes_new copies the body, so the vector may go away when this method returns.
  const GlibPtr<GBytes, g_bytes_unref> bytes(g_bytes_new(body.data(), body.size()));
  const auto stream = adopt(g_memory_input_stream_new_from_bytes(bytes.get()));
  const auto response =
      adopt(webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(g_bytes_get_size(bytes.get()))));
  webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(status),
                                        soup_status_get_phrase(static_cast<guint>(status)));
  SoupMessageHeaders* soupHeaders = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [name, value] : headers) {
    if (strcasecmp(name.c_str(), "Content-Type") == 0)
      webkit_uri_scheme_response_set_content_type(response.get(), value.c_str());
    soup_message_headers_append(soupHeaders, name.c_str(), value.c_str());
  }
  webkit_uri_scheme_response_set_http_headers(response.get(), soupHeaders);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request_.get(), response.get());
  request_.reset();
}

}  // namespace brindlow::lnx
