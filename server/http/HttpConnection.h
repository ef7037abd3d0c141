#pragma once
// One client connection of the HTTP front, from its accept to its close:
// requests read one after another (so pipelined ones are answered in
// order) and each answered before the next is read. Every wait has its
// deadline: the silence before a request (idle), the whole head of a
// request from its first byte, its whole body from its head, the whole
// reply. A request line, header block or header count over its limit is
// answered 414 or 431; a framing that could be read two ways (a
// Content-Length that is not plain digits, several, a Transfer-Encoding
// other than exactly "chunked", both at once, a malformed header line)
// 400 (501 for an unknown coding); a body past its path's cap 413 as soon
// as it passes it, whatever its framing; a body not whole in time 408. Each
// of them closes the connection, as does any refusal before the body was
// read. Runs on the one thread of the I/O context the front gave it; the
// handler runs on the front's workers.
#include <boost/asio/ip/tcp.hpp>

#include <memory>
#include <string>

namespace boost::asio {
class io_context;
namespace ssl {
class context;
}
} // namespace boost::asio
class HttpFront;

class HttpConnection {
public:
    // context: the socket's, run by one thread. tls: null for plain HTTP.
    // gateKey: the key the front's gate counted the connection under;
    // released when it closes. peerAddress, peerPort: the socket's peer.
    static void start(HttpFront& front, boost::asio::io_context& context, boost::asio::ip::tcp::socket socket,
                      std::shared_ptr<boost::asio::ssl::context> tls, std::string gateKey, std::string peerAddress,
                      int peerPort);
};
