// The shared run data of the perturbation program and the MP3 scratch record.
#include "vastor/vastor.h"

namespace vastor {

Options OPT;
RunData RUN;
OvList OVL;
Mp3Scratch SCR;

void reset_state() {
    OPT = Options{};
    RUN = RunData{};
    OVL.NOVLST = 0;
    SCR.NREAD = SCR.NCOUL = SCR.NEXCH = SCR.NMP2 = SCR.NMP3 = SCR.NREJ = 0;
    SCR.NOOOO = SCR.NOOVV = SCR.NVVVV = SCR.NCOUOV = 0;
    for (int f = 0; f < 3; ++f) {
        SCR.NFILL[f] = 0;
        SCR.FILE[f].close();
    }
}

bool write_mp3_record(support::RecordFile& file, const Mp3Entry* buf) {
    return file.write({support::bytes_of(buf, NWBUF)});
}

bool read_mp3_record(support::RecordFile& file, Mp3Entry* buf) {
    return file.read({support::bytes_of(buf, NWBUF)});
}

}  // namespace vastor
