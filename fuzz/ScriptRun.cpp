// The machine on arbitrary bytes: every instruction stays inside the file and Regs, and every
// string a record hands over ends inside the image.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "host/Log.h"
#include "script/Script.h"
#include "script/Scripter.h"

namespace {

using rinto::Scripter;

size_t Touch(const char* text) { return text ? std::strlen(text) : 0; }

class FuzzListener : public Scripter::Listener {
public:
    void OnEXIT(Scripter*, const Scripter::ArgsEXIT& args) override { exited = exited || !args.flag; }
    void OnSGET(Scripter* scripter, const Scripter::ArgsSGET& args) override {
        scripter->GetRegs().SetValue(args.reg, static_cast<short>(args.index));
    }
    void OnSELECT(Scripter* scripter, const Scripter::ArgsSELECT& args) override {
        size_t total = Touch(args.prompt);
        for (int i = 0; i < args.count; ++i) total += Touch(args.items[i]);
        scripter->GetRegs().SetValue(args.reg, static_cast<short>(total));
    }
    void OnMSGSET(Scripter*, const Scripter::ArgsMSGSET& args) override { Touch(args.text); }
    void OnLOGSET(Scripter*, const Scripter::ArgsLOGSET& args) override { Touch(args.text); }
    void OnVOICEPLAY(Scripter*, const Scripter::ArgsVOICEPLAY& args) override { Touch(args.name); }
    void OnSAVEINFO(Scripter*, const Scripter::ArgsSAVEINFO& args) override { Touch(args.text); }
    void OnDEBUGOUT(Scripter*, const Scripter::ArgsDEBUGOUT& args) override { Touch(args.format); }
    void OnSSET(Scripter*, const Scripter::ArgsSSET&) override {}
    void OnWAIT(Scripter*, const Scripter::ArgsWAIT&) override {}
    void OnMSGINIT(Scripter*, const Scripter::ArgsMSGINIT&) override {}
    void OnMSGWAIT(Scripter*, const Scripter::ArgsMSGWAIT&) override {}
    void OnMSGSIGNAL(Scripter*, const Scripter::ArgsMSGSIGNAL&) override {}
    void OnMSGCLOSE(Scripter*, const Scripter::ArgsMSGCLOSE&) override {}
    void OnWIPE(Scripter*, const Scripter::ArgsWIPE&) override {}
    void OnWIPEWAIT(Scripter*, const Scripter::ArgsWIPEWAIT&) override {}
    void OnBGMPLAY(Scripter*, const Scripter::ArgsBGMPLAY&) override {}
    void OnBGMSTOP(Scripter*, const Scripter::ArgsBGMSTOP&) override {}
    void OnBGMVOL(Scripter*, const Scripter::ArgsBGMVOL&) override {}
    void OnBGMWAIT(Scripter*, const Scripter::ArgsBGMWAIT&) override {}
    void OnBGMSYNC(Scripter*, const Scripter::ArgsBGMSYNC&) override {}
    void OnSEPLAY(Scripter*, const Scripter::ArgsSEPLAY&) override {}
    void OnSESTOP(Scripter*, const Scripter::ArgsSESTOP&) override {}
    void OnSESTOPALL(Scripter*, const Scripter::ArgsSESTOPALL&) override {}
    void OnSEVOL(Scripter*, const Scripter::ArgsSEVOL&) override {}
    void OnSEPAN(Scripter*, const Scripter::ArgsSEPAN&) override {}
    void OnSEWAIT(Scripter*, const Scripter::ArgsSEWAIT&) override {}
    void OnSEONCE(Scripter*, const Scripter::ArgsSEONCE&) override {}
    void OnVOICESTOP(Scripter*, const Scripter::ArgsVOICESTOP&) override {}
    void OnVOICEWAIT(Scripter*, const Scripter::ArgsVOICEWAIT&) override {}
    void OnVOICESYNC(Scripter*, const Scripter::ArgsVOICESYNC&) override {}
    void OnAUTOSAVE(Scripter*, const Scripter::ArgsAUTOSAVE&) override {}
    void OnEVBEGIN(Scripter*, const Scripter::ArgsEVBEGIN&) override {}
    void OnEVEND(Scripter*, const Scripter::ArgsEVEND&) override {}
    void OnTIPS(Scripter*, const Scripter::ArgsTIPS&) override {}
    void OnLAYERINIT(Scripter*, const Scripter::ArgsLAYERINIT&) override {}
    void OnLAYERLOAD(Scripter*, const Scripter::ArgsLAYERLOAD&) override {}
    void OnLAYERUNLOAD(Scripter*, const Scripter::ArgsLAYERUNLOAD&) override {}
    void OnLAYERCTRL(Scripter*, const Scripter::ArgsLAYERCTRL&) override {}
    void OnLAYERWAIT(Scripter*, const Scripter::ArgsLAYERWAIT&) override {}
    void OnLAYERBACK(Scripter*, const Scripter::ArgsLAYERBACK&) override {}
    void OnLAYERSWAP(Scripter*, const Scripter::ArgsLAYERSWAP&) override {}
    void OnLAYERSELECT(Scripter*, const Scripter::ArgsLAYERSELECT&) override {}
    void OnMOVIEWAIT(Scripter*, const Scripter::ArgsMOVIEWAIT&) override {}
    void OnANIMEWAIT(Scripter*, const Scripter::ArgsANIMEWAIT&) override {}

    bool exited = false;
};

void Quiet(const char*, void*) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    host::SetLogSink(&Quiet, nullptr);
    // The image starts after a 2-byte seed; the rest is the file as it would be downloaded.
    if (size < 2) return 0;
    const unsigned short seed = static_cast<unsigned short>(data[0] | (data[1] << 8));
    rinto::Script script(data + 2, static_cast<uint32_t>(size - 2));
    FuzzListener listener;
    Scripter scripter(&listener, &script, 0, seed);
    // A budget of commands and of instructions, since bytes can loop forever.
    for (int command = 0; command < 2000 && !listener.exited; ++command) {
        if (!scripter.Parse(100000)) break;
    }
    return 0;
}
