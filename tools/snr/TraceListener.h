// A Scripter listener that turns every story command into one line of text: the command's
// name, then each record field as name=value in record order, strings converted to UTF-8
// and quoted. It answers SELECT and SGET at once from a list of answers (0 once the list is
// used up) and records each answer in a branch history, as a live player would.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/BitStream.h"
#include "script/BranchHistory.h"
#include "script/Scripter.h"

namespace rinto::tool::snr {

class TraceListener : public Scripter::Listener {
public:
    explicit TraceListener(std::vector<int> answers = {});

    // One line per command, without line ends.
    const std::vector<std::string>& GetLines() const { return lines_; }
    void ClearLines() { lines_.clear(); }
    // Set by an EXIT whose flag is clear (the end of the story).
    bool IsExited() const { return exited_; }
    // The recorded branch history.
    const std::vector<uint8_t>& GetHistory() const { return historyBytes_; }
    uint32_t GetHistoryBits() const { return historyStream_.GetOffset(); }
    // Off: lines are only counted (long replays in benchmarks).
    void SetKeepLines(bool keep) { keepLines_ = keep; }
    uint64_t GetCommandCount() const { return commands_; }

    void OnEXIT(Scripter* scripter, const Scripter::ArgsEXIT& args) override;
    void OnSGET(Scripter* scripter, const Scripter::ArgsSGET& args) override;
    void OnSSET(Scripter* scripter, const Scripter::ArgsSSET& args) override;
    void OnWAIT(Scripter* scripter, const Scripter::ArgsWAIT& args) override;
    void OnMSGINIT(Scripter* scripter, const Scripter::ArgsMSGINIT& args) override;
    void OnMSGSET(Scripter* scripter, const Scripter::ArgsMSGSET& args) override;
    void OnMSGWAIT(Scripter* scripter, const Scripter::ArgsMSGWAIT& args) override;
    void OnMSGSIGNAL(Scripter* scripter, const Scripter::ArgsMSGSIGNAL& args) override;
    void OnMSGCLOSE(Scripter* scripter, const Scripter::ArgsMSGCLOSE& args) override;
    void OnLOGSET(Scripter* scripter, const Scripter::ArgsLOGSET& args) override;
    void OnSELECT(Scripter* scripter, const Scripter::ArgsSELECT& args) override;
    void OnWIPE(Scripter* scripter, const Scripter::ArgsWIPE& args) override;
    void OnWIPEWAIT(Scripter* scripter, const Scripter::ArgsWIPEWAIT& args) override;
    void OnBGMPLAY(Scripter* scripter, const Scripter::ArgsBGMPLAY& args) override;
    void OnBGMSTOP(Scripter* scripter, const Scripter::ArgsBGMSTOP& args) override;
    void OnBGMVOL(Scripter* scripter, const Scripter::ArgsBGMVOL& args) override;
    void OnBGMWAIT(Scripter* scripter, const Scripter::ArgsBGMWAIT& args) override;
    void OnBGMSYNC(Scripter* scripter, const Scripter::ArgsBGMSYNC& args) override;
    void OnSEPLAY(Scripter* scripter, const Scripter::ArgsSEPLAY& args) override;
    void OnSESTOP(Scripter* scripter, const Scripter::ArgsSESTOP& args) override;
    void OnSESTOPALL(Scripter* scripter, const Scripter::ArgsSESTOPALL& args) override;
    void OnSEVOL(Scripter* scripter, const Scripter::ArgsSEVOL& args) override;
    void OnSEPAN(Scripter* scripter, const Scripter::ArgsSEPAN& args) override;
    void OnSEWAIT(Scripter* scripter, const Scripter::ArgsSEWAIT& args) override;
    void OnSEONCE(Scripter* scripter, const Scripter::ArgsSEONCE& args) override;
    void OnVOICEPLAY(Scripter* scripter, const Scripter::ArgsVOICEPLAY& args) override;
    void OnVOICESTOP(Scripter* scripter, const Scripter::ArgsVOICESTOP& args) override;
    void OnVOICEWAIT(Scripter* scripter, const Scripter::ArgsVOICEWAIT& args) override;
    void OnVOICESYNC(Scripter* scripter, const Scripter::ArgsVOICESYNC& args) override;
    void OnSAVEINFO(Scripter* scripter, const Scripter::ArgsSAVEINFO& args) override;
    void OnAUTOSAVE(Scripter* scripter, const Scripter::ArgsAUTOSAVE& args) override;
    void OnEVBEGIN(Scripter* scripter, const Scripter::ArgsEVBEGIN& args) override;
    void OnEVEND(Scripter* scripter, const Scripter::ArgsEVEND& args) override;
    void OnTIPS(Scripter* scripter, const Scripter::ArgsTIPS& args) override;
    void OnLAYERINIT(Scripter* scripter, const Scripter::ArgsLAYERINIT& args) override;
    void OnLAYERLOAD(Scripter* scripter, const Scripter::ArgsLAYERLOAD& args) override;
    void OnLAYERUNLOAD(Scripter* scripter, const Scripter::ArgsLAYERUNLOAD& args) override;
    void OnLAYERCTRL(Scripter* scripter, const Scripter::ArgsLAYERCTRL& args) override;
    void OnLAYERWAIT(Scripter* scripter, const Scripter::ArgsLAYERWAIT& args) override;
    void OnLAYERBACK(Scripter* scripter, const Scripter::ArgsLAYERBACK& args) override;
    void OnLAYERSWAP(Scripter* scripter, const Scripter::ArgsLAYERSWAP& args) override;
    void OnLAYERSELECT(Scripter* scripter, const Scripter::ArgsLAYERSELECT& args) override;
    void OnMOVIEWAIT(Scripter* scripter, const Scripter::ArgsMOVIEWAIT& args) override;
    void OnANIMEWAIT(Scripter* scripter, const Scripter::ArgsANIMEWAIT& args) override;
    void OnDEBUGOUT(Scripter* scripter, const Scripter::ArgsDEBUGOUT& args) override;

private:
    class Line;
    void Add(Line& line);
    int NextAnswer();

    std::vector<int> answers_;
    size_t nextAnswer_ = 0;
    std::vector<std::string> lines_;
    bool keepLines_ = true;
    bool exited_ = false;
    uint64_t commands_ = 0;
    std::vector<uint8_t> historyBytes_;
    BitStream historyStream_;
    BranchHistory history_;
};

}  // namespace rinto::tool::snr
