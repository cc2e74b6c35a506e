#include "snr/TraceListener.h"

#include <utility>

#include "base/SJIS.h"
#include "base/UTF.h"

namespace rinto::tool::snr {

// Builds one trace line field by field.
class TraceListener::Line {
public:
    explicit Line(const char* name) : text_(name) {}
    Line& Int(const char* name, int value) {
        text_ += ' ';
        text_ += name;
        text_ += '=';
        text_ += std::to_string(value);
        return *this;
    }
    Line& Bool(const char* name, bool value) {
        text_ += ' ';
        text_ += name;
        text_ += value ? "=true" : "=false";
        return *this;
    }
    Line& Str(const char* name, const char* sjis) {
        text_ += ' ';
        text_ += name;
        text_ += '=';
        Quote(sjis);
        return *this;
    }
    Line& Ints(const char* name, const int* values, int count) {
        text_ += ' ';
        text_ += name;
        text_ += "=[";
        for (int i = 0; i < count; ++i) {
            if (i) text_ += ',';
            text_ += std::to_string(values[i]);
        }
        text_ += ']';
        return *this;
    }
    Line& Strs(const char* name, const char* const* values, int count) {
        text_ += ' ';
        text_ += name;
        text_ += "=[";
        for (int i = 0; i < count; ++i) {
            if (i) text_ += ',';
            Quote(values[i]);
        }
        text_ += ']';
        return *this;
    }
    std::string& Text() { return text_; }

private:
    void Quote(const char* sjis) {
        const std::string utf8 = UTF::ToUTF8(SJIS::ToUTF16(sjis ? sjis : ""));
        text_ += '"';
        for (char c : utf8) {
            if (c == '"' || c == '\\') text_ += '\\';
            if (c == '\n') {
                text_ += "\\n";
                continue;
            }
            text_ += c;
        }
        text_ += '"';
    }

    std::string text_;
};

TraceListener::TraceListener(std::vector<int> answers)
    : answers_(std::move(answers)), historyStream_(&historyBytes_, 0), history_(historyStream_) {}

void TraceListener::Add(Line& line) {
    ++commands_;
    if (keepLines_) lines_.push_back(std::move(line.Text()));
}

int TraceListener::NextAnswer() { return nextAnswer_ < answers_.size() ? answers_[nextAnswer_++] : 0; }

void TraceListener::OnEXIT(Scripter*, const Scripter::ArgsEXIT& args) {
    Line line("EXIT");
    Add(line.Bool("flag", args.flag).Int("value", args.value));
    if (!args.flag) exited_ = true;
}

void TraceListener::OnSGET(Scripter* scripter, const Scripter::ArgsSGET& args) {
    Line line("SGET");
    Add(line.Int("reg", args.reg).Int("index", args.index));
    const int value = NextAnswer();
    history_.WriteSystemValue(value);
    scripter->GetRegs().SetValue(args.reg, static_cast<short>(value));
}

void TraceListener::OnSSET(Scripter*, const Scripter::ArgsSSET& args) {
    Line line("SSET");
    Add(line.Int("index", args.index).Int("value", args.value));
}

void TraceListener::OnWAIT(Scripter*, const Scripter::ArgsWAIT& args) {
    Line line("WAIT");
    Add(line.Int("kind", args.kind).Int("frames", args.frames));
}

void TraceListener::OnMSGINIT(Scripter*, const Scripter::ArgsMSGINIT& args) {
    Line line("MSGINIT");
    Add(line.Int("style", args.style));
}

void TraceListener::OnMSGSET(Scripter*, const Scripter::ArgsMSGSET& args) {
    Line line("MSGSET");
    Add(line.Bool("wait", args.wait).Int("readId", args.readId).Str("text", args.text));
}

void TraceListener::OnMSGWAIT(Scripter*, const Scripter::ArgsMSGWAIT& args) {
    Line line("MSGWAIT");
    Add(line.Int("signal", args.signal));
}

void TraceListener::OnMSGSIGNAL(Scripter*, const Scripter::ArgsMSGSIGNAL&) {
    Line line("MSGSIGNAL");
    Add(line);
}

void TraceListener::OnMSGCLOSE(Scripter*, const Scripter::ArgsMSGCLOSE& args) {
    Line line("MSGCLOSE");
    Add(line.Bool("wait", args.wait));
}

void TraceListener::OnLOGSET(Scripter*, const Scripter::ArgsLOGSET& args) {
    Line line("LOGSET");
    Add(line.Str("text", args.text));
}

void TraceListener::OnSELECT(Scripter* scripter, const Scripter::ArgsSELECT& args) {
    Line line("SELECT");
    Add(line.Int("setId", args.setId)
            .Int("recordIndex", args.recordIndex)
            .Int("reg", args.reg)
            .Int("mask", args.mask)
            .Str("prompt", args.prompt)
            .Int("count", args.count)
            .Strs("items", args.items, args.count));
    // The answer is a position among the enabled items; the register gets the item's index.
    int enabled[Scripter::ArgsSELECT::kMaxItems];
    int shown = 0;
    for (int i = 0; i < args.count; ++i) {
        if ((args.mask >> i) & 1) enabled[shown++] = i;
    }
    int cursor = NextAnswer();
    if (cursor < 0 || cursor >= shown) cursor = 0;
    history_.WriteSelectItem(cursor);
    scripter->GetRegs().SetValue(args.reg, static_cast<short>(shown > 0 ? enabled[cursor] : -1));
}

void TraceListener::OnWIPE(Scripter*, const Scripter::ArgsWIPE& args) {
    Line line("WIPE");
    Add(line.Int("kind", args.kind).Int("flags", args.flags).Int("frames", args.frames).Ints("params", args.params, 8));
}

void TraceListener::OnWIPEWAIT(Scripter*, const Scripter::ArgsWIPEWAIT&) {
    Line line("WIPEWAIT");
    Add(line);
}

void TraceListener::OnBGMPLAY(Scripter*, const Scripter::ArgsBGMPLAY& args) {
    Line line("BGMPLAY");
    Add(line.Int("id", args.id).Int("fade", args.fade).Int("once", args.once).Int("volume", args.volume));
}

void TraceListener::OnBGMSTOP(Scripter*, const Scripter::ArgsBGMSTOP& args) {
    Line line("BGMSTOP");
    Add(line.Int("fade", args.fade));
}

void TraceListener::OnBGMVOL(Scripter*, const Scripter::ArgsBGMVOL& args) {
    Line line("BGMVOL");
    Add(line.Int("volume", args.volume).Int("fade", args.fade));
}

void TraceListener::OnBGMWAIT(Scripter*, const Scripter::ArgsBGMWAIT& args) {
    Line line("BGMWAIT");
    Add(line.Int("mask", args.mask));
}

void TraceListener::OnBGMSYNC(Scripter*, const Scripter::ArgsBGMSYNC& args) {
    Line line("BGMSYNC");
    Add(line.Int("frame", args.frame));
}

void TraceListener::OnSEPLAY(Scripter*, const Scripter::ArgsSEPLAY& args) {
    Line line("SEPLAY");
    Add(line.Int("channel", args.channel)
            .Int("id", args.id)
            .Int("fade", args.fade)
            .Int("once", args.once)
            .Int("volume", args.volume)
            .Int("pan", args.pan)
            .Int("param", args.param));
}

void TraceListener::OnSESTOP(Scripter*, const Scripter::ArgsSESTOP& args) {
    Line line("SESTOP");
    Add(line.Int("channel", args.channel).Int("fade", args.fade));
}

void TraceListener::OnSESTOPALL(Scripter*, const Scripter::ArgsSESTOPALL& args) {
    Line line("SESTOPALL");
    Add(line.Int("fade", args.fade));
}

void TraceListener::OnSEVOL(Scripter*, const Scripter::ArgsSEVOL& args) {
    Line line("SEVOL");
    Add(line.Int("channel", args.channel).Int("volume", args.volume).Int("fade", args.fade));
}

void TraceListener::OnSEPAN(Scripter*, const Scripter::ArgsSEPAN& args) {
    Line line("SEPAN");
    Add(line.Int("channel", args.channel).Int("pan", args.pan).Int("fade", args.fade));
}

void TraceListener::OnSEWAIT(Scripter*, const Scripter::ArgsSEWAIT& args) {
    Line line("SEWAIT");
    Add(line.Int("channel", args.channel).Int("mask", args.mask));
}

void TraceListener::OnSEONCE(Scripter*, const Scripter::ArgsSEONCE& args) {
    Line line("SEONCE");
    Add(line.Int("id", args.id).Int("volume", args.volume).Int("pan", args.pan).Int("param", args.param).Int("mask",
                                                                                                            args.mask));
}

void TraceListener::OnVOICEPLAY(Scripter*, const Scripter::ArgsVOICEPLAY& args) {
    Line line("VOICEPLAY");
    Add(line.Str("name", args.name).Int("volume", args.volume).Int("flags", args.flags));
}

void TraceListener::OnVOICESTOP(Scripter*, const Scripter::ArgsVOICESTOP&) {
    Line line("VOICESTOP");
    Add(line);
}

void TraceListener::OnVOICEWAIT(Scripter*, const Scripter::ArgsVOICEWAIT& args) {
    Line line("VOICEWAIT");
    Add(line.Int("mask", args.mask));
}

void TraceListener::OnVOICESYNC(Scripter*, const Scripter::ArgsVOICESYNC& args) {
    Line line("VOICESYNC");
    Add(line.Int("frame", args.frame));
}

void TraceListener::OnSAVEINFO(Scripter*, const Scripter::ArgsSAVEINFO& args) {
    Line line("SAVEINFO");
    Add(line.Int("slot", args.slot).Str("text", args.text));
}

void TraceListener::OnAUTOSAVE(Scripter*, const Scripter::ArgsAUTOSAVE&) {
    Line line("AUTOSAVE");
    Add(line);
}

void TraceListener::OnEVBEGIN(Scripter*, const Scripter::ArgsEVBEGIN& args) {
    Line line("EVBEGIN");
    Add(line.Int("event", args.event));
}

void TraceListener::OnEVEND(Scripter*, const Scripter::ArgsEVEND&) {
    Line line("EVEND");
    Add(line);
}

void TraceListener::OnTIPS(Scripter*, const Scripter::ArgsTIPS& args) {
    Line line("TIPS");
    Add(line.Int("tips", args.tips));
}

void TraceListener::OnLAYERINIT(Scripter*, const Scripter::ArgsLAYERINIT& args) {
    Line line("LAYERINIT");
    Add(line.Int("target", args.target));
}

void TraceListener::OnLAYERLOAD(Scripter*, const Scripter::ArgsLAYERLOAD& args) {
    Line line("LAYERLOAD");
    Add(line.Int("target", args.target).Int("type", args.type).Int("flags", args.flags).Ints("params", args.params, 8));
}

void TraceListener::OnLAYERUNLOAD(Scripter*, const Scripter::ArgsLAYERUNLOAD& args) {
    Line line("LAYERUNLOAD");
    Add(line.Int("target", args.target).Int("fade", args.fade));
}

void TraceListener::OnLAYERCTRL(Scripter*, const Scripter::ArgsLAYERCTRL& args) {
    Line line("LAYERCTRL");
    Add(line.Int("target", args.target).Int("property", args.property).Ints("params", args.params, 8));
}

void TraceListener::OnLAYERWAIT(Scripter*, const Scripter::ArgsLAYERWAIT& args) {
    Line line("LAYERWAIT");
    Add(line.Int("target", args.target).Int("count", args.count).Ints("properties", args.properties, args.count));
}

void TraceListener::OnLAYERBACK(Scripter*, const Scripter::ArgsLAYERBACK& args) {
    Line line("LAYERBACK");
    Add(line.Int("target", args.target));
}

void TraceListener::OnLAYERSWAP(Scripter*, const Scripter::ArgsLAYERSWAP& args) {
    Line line("LAYERSWAP");
    Add(line.Int("first", args.first).Int("second", args.second));
}

void TraceListener::OnLAYERSELECT(Scripter*, const Scripter::ArgsLAYERSELECT& args) {
    Line line("LAYERSELECT");
    Add(line.Int("low", args.low).Int("high", args.high));
}

void TraceListener::OnMOVIEWAIT(Scripter*, const Scripter::ArgsMOVIEWAIT& args) {
    Line line("MOVIEWAIT");
    Add(line.Int("target", args.target).Int("kind", args.kind));
}

void TraceListener::OnANIMEWAIT(Scripter*, const Scripter::ArgsANIMEWAIT& args) {
    Line line("ANIMEWAIT");
    Add(line.Int("target", args.target));
}

void TraceListener::OnDEBUGOUT(Scripter*, const Scripter::ArgsDEBUGOUT& args) {
    Line line("DEBUGOUT");
    Add(line.Str("format", args.format).Int("count", args.count).Ints("values", args.values, args.count));
}

}  // namespace rinto::tool::snr
