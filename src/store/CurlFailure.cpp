/*
 * Sorts a failed call's CURLcode into one StoreError kind and one StoreMessages text. The code
 * decides first; the FTP reply number is looked at only where one code covers several causes:
 * denied access, timeouts and refused commands or transfers. No state is kept between calls.
 */
#include "store/CurlFailure.h"

#include "store/StoreError.h"
#include "store/StoreMessages.h"

namespace {
bool isStorageFull(long reply)
{
    // 452: insufficient storage; 552: exceeded storage allocation (quota).
    return reply == 452 || reply == 552;
}
} // namespace

// CURLE_OK has no case and would reach the default as a failure, so ask only after a call has
// failed.
Failure CurlFailure::of(CURLcode code, long reply, const QString &server, const QString &name)
{
    switch (code) {
    case CURLE_URL_MALFORMAT:
        return storeFailure(StoreError::BadSettings, StoreMessages::badSettings());
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_FTP_WEIRD_SERVER_REPLY:
        return storeFailure(StoreError::ConnectFailed, StoreMessages::connectFailed(server));
    // These concern the data connection, not the control connection, so the kind stays
    // ConnectFailed but the message differs.
    case CURLE_FTP_ACCEPT_FAILED:
    case CURLE_FTP_ACCEPT_TIMEOUT:
    case CURLE_FTP_WEIRD_PASV_REPLY:
    case CURLE_FTP_WEIRD_227_FORMAT:
    case CURLE_FTP_CANT_GET_HOST:
    case CURLE_FTP_PORT_FAILED:
        return storeFailure(StoreError::ConnectFailed, StoreMessages::dataConnectFailed());
    case CURLE_LOGIN_DENIED:
    case CURLE_FTP_WEIRD_PASS_REPLY:
        return storeFailure(StoreError::LoginRefused, StoreMessages::loginRefused());
    case CURLE_REMOTE_ACCESS_DENIED:
        // 530 means not logged in, so the denial is about the account and not about the file.
        if (reply == 530)
            return storeFailure(StoreError::LoginRefused, StoreMessages::loginRefused());
        return storeFailure(StoreError::Refused, StoreMessages::refused(name));
    case CURLE_OPERATION_TIMEDOUT:
        // libcurl reports a 421 ("closing control connection") as a timeout.
        if (reply == 421)
            return storeFailure(StoreError::ConnectFailed, StoreMessages::serverTurnedAway(server));
        return storeFailure(StoreError::TimedOut, StoreMessages::timedOut());
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE:
    case CURLE_GOT_NOTHING:
        return storeFailure(StoreError::ConnectionLost, StoreMessages::connectionLost());
    case CURLE_USE_SSL_FAILED:
        return storeFailure(StoreError::TlsFailed, StoreMessages::tlsNotOffered());
    case CURLE_PEER_FAILED_VERIFICATION:
        return storeFailure(StoreError::TlsFailed, StoreMessages::certificateUnverified());
    case CURLE_SSL_CACERT_BADFILE:
        return storeFailure(StoreError::TlsFailed, StoreMessages::caFileUnusable());
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
        return storeFailure(StoreError::TlsFailed, StoreMessages::tlsFailed());
    case CURLE_REMOTE_FILE_NOT_FOUND:
        return storeFailure(StoreError::NotFound, StoreMessages::notFound(name));
    case CURLE_REMOTE_DISK_FULL:
        return storeFailure(StoreError::StoreFull, StoreMessages::storeFull());
    case CURLE_UPLOAD_FAILED:
    case CURLE_QUOTE_ERROR:
    case CURLE_FTP_COULDNT_USE_REST:
    case CURLE_FTP_COULDNT_RETR_FILE:
        // The reply splits one code in two: CURLE_QUOTE_ERROR with 552 gives StoreFull, with 550
        // Refused.
        if (isStorageFull(reply))
            return storeFailure(StoreError::StoreFull, StoreMessages::storeFull());
        return storeFailure(StoreError::Refused, StoreMessages::refused(name));
    // A cancel seen by FtpCall::progress ends here, but so does a failed local read in
    // FtpCall::readBody, which aborts the same way; FtpCall::localFailed() tells them apart.
    case CURLE_ABORTED_BY_CALLBACK:
        return storeFailure(StoreError::Cancelled, StoreMessages::cancelled());
    default:
        return storeFailure(StoreError::Other, StoreMessages::other(static_cast<int>(code)));
    }
}
