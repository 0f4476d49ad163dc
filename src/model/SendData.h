#pragma once
// One outgoing device frame with the bookkeeping the transfer thread, the
// reply parser and the progress display need. The object owns its bytes.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "model/DeviceConstants.h"

// The USB output report: byte 0 the report id (always 0), bytes 1..64 frame bytes.
extern uint8_t g_HidOutReport[dev::kHidReportSize];

class CSendData {
public:
    CSendData() = default;
    CSendData(const CSendData&) = delete;
    CSendData& operator=(const CSendData&) = delete;
    virtual ~CSendData() = default;

    // Takes the frame bytes; the length is set apart with SetLen.
    void SetData(std::vector<uint8_t> bytes) { m_data = std::move(bytes); }
    const uint8_t* GetData() const { return m_data.empty() ? nullptr : m_data.data(); }
    uint8_t* GetData() { return m_data.empty() ? nullptr : m_data.data(); }

    void SetLen(int n) { m_nLen = n; }
    int GetLen() const { return m_nLen; }
    void SetTry(int n) { m_nTry = n; }
    int GetTry() const { return m_nTry; }
    void SetPending(int flag) { m_bPending = flag; }
    void SetRawWrite(int flag) { m_bRawWrite = flag; }
    int GetRawWrite() const { return m_bRawWrite; }
    void SetIndex(int n) { m_nIndex = n; }
    int GetIndex() const { return m_nIndex; }
    void SetLastA(int flag) { m_bLastA = flag; }
    void SetLastB(int flag) { m_bLastB = flag; }
    int GetDoneFlag() const { return m_bDone; }
    int GetCountFlag() const { return m_bCount; }
    void SetCmd(int code) { m_nCmd = code; }
    int GetCmd() const { return m_nCmd; }
    void SetExtra(int n) { m_nExtra = n; }
    int GetExtra() const { return m_nExtra; }
    void SetLongOp(int flag) { m_bLongOp = flag; }
    int GetLongOp() const { return m_bLongOp; }
    void SetRetry(int flag) { m_bRetry = flag; }
    int GetRetry() const { return m_bRetry; }
    // The frame gives the master switch back its state after a mute hold.
    void SetMasterRestore(int flag) { m_bMasterRestore = flag; }
    int IsMasterRestore() const { return m_bMasterRestore; }
    // The scheduler built the same bytes on its turn before: the frame
    // changes nothing on the device.
    void SetRepeat(int flag) { m_bRepeat = flag; }
    int IsRepeat() const { return m_bRepeat; }
    // The source-change count when the frame was queued (see CKTVCommand::AddCommand).
    void SetSourceStamp(uint32_t stamp) { m_nSourceStamp = stamp; }
    uint32_t GetSourceStamp() const { return m_nSourceStamp; }
    int GetReadPos() const { return m_nReadPos; }

    // Last frame of a download / upload batch. With a link type set these are
    // the flags; otherwise only once every byte has been written.
    int IsLastA() const;
    int IsLastB() const;
    int IsPending() const;

    // Cuts the next USB report out of the frame into g_HidOutReport: report id
    // 0, up to 64 frame bytes from the read position, zeros after the frame's
    // end. Returns false, leaving the report untouched, once every byte is out.
    bool NextPacket();
    bool NextPacket(uint8_t (&report)[dev::kHidReportSize]);
    // Starts the frame over at its first byte.
    void Rewind() { m_nReadPos = 0; }

    // Bytes that may be written: the length, but never past the buffer.
    int WritableLen() const;

private:
    std::vector<uint8_t> m_data;
    int m_nLen = 0;
    int m_nTry = 0;
    int m_bPending = 1;
    int m_bRawWrite = 0;
    int m_nIndex = 0;
    int m_bLastA = 0;
    int m_bLastB = 0;
    int m_nReadPos = 0;
    int m_bDone = 0;
    int m_bCount = 0;
    int m_nCmd = 0;
    int m_nExtra = 0;
    int m_bLongOp = 0;
    int m_bRetry = 0;
    int m_bMasterRestore = 0;
    int m_bRepeat = 0;
    uint32_t m_nSourceStamp = 0;
};
