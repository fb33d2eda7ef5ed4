#pragma once

namespace scpc::ConfigCode {

// Every code of the host's configuration table (TBL_CONFIGURACAO) the module reads, in one place. A
// missing row reads as an empty text (or 0 for a number); what that then means is said per code.

// The store's member code at the bureau, sent in both channels' requests. Read at start-up, without the
// blanks around it; empty makes the requests refuse to go out.
inline constexpr int MemberCode = 126;
// The socket channel's password (eight characters on the wire). Read at start-up as it stands.
inline constexpr int SocketPassword = 127;
// Host name or address of the bureau's socket service. Read at start-up, without blanks around it.
inline constexpr int SocketHost = 128;
// Port of the bureau's socket service, as text (the block port is told by its text). Read at start-up,
// without blanks around it.
inline constexpr int SocketPort = 129;
// The socket request's default two-character score code, used when the operator chose no score option.
// Read at start-up, without blanks around it; its first two characters are kept.
inline constexpr int DefaultScoreCode = 130;
// Which partner logo heads the report page, 0 to 5 (a number; any other shows no partner logo). Read at
// start-up; missing is 0.
inline constexpr int PartnerLogo = 421;
// The full address of the bureau's XML service. Read at every XML consultation, so a change takes effect
// on the next one; without blanks around it.
inline constexpr int XmlServiceAddress = 1077;
// The XML channel's password. Read at start-up as it stands.
inline constexpr int XmlPassword = 1391;

} // namespace scpc::ConfigCode
