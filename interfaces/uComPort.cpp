#include "interfaces/uComPort.h"

#include "channels/uTerminal.h"
#include "interfaces/uFraming.h"
#include "interfaces/uPortThread.h"
#include "persistence/uFileLoader.h"
#include "platform/uBlockSerial.h"
#include "platform/uSerialPorts.h"

#include <QThread>

namespace {
constexpr int SettleMs = 100;
constexpr int ReadTimeoutMs = 10;
// After a read error the device is tried again only after this, so a dead one does not spin.
constexpr int ErrorPauseMs = 10;
// A device that takes nothing for this long loses the frame instead of holding up the sender.
constexpr int SendTimeoutMs = 1000;
constexpr std::size_t ReceiveBlockSize = 4096;
constexpr std::size_t MaxListedPorts = 100;
} // namespace

// The receive thread. It reads whatever has arrived at once instead of byte by byte; the frames
// it cuts from the stream are the same.
class TComPort::TComThread final : public TPortThread {
public:
    explicit TComThread(TComPort& port)
        : framer(port, TFraming::Stream), buffer(std::make_unique<char[]>(ReceiveBlockSize)) {}
    ~TComThread() override { Stop(); }

    // Opens and configures the device; the reason when that failed, else empty.
    TLangText Open(const TComPort& port) {
        if (const int error = Serial.Connect(port.PortName))
            return OpenFailure(uovports::sfailopen, port.PortName, error);
        if (const int error = Serial.Config(port.BaudRate, port.DataBits, port.Parity, port.StopBits))
            return OpenFailure(uovports::sfailconfig, port.PortName, error);
        return {};
    }

    // Transmit thread.
    void Send(std::string_view text) {
        if (!PortLock.Acquire(TPortLock::Sender, TPortLock::SenderPasses, [this] { return Terminated(); }))
            return;
        Serial.SendString(text, SendTimeoutMs);
        PortLock.Release();
    }

    // The result of the last read; the main thread's loss check reads it.
    std::atomic<int> LastError{0};
    TBlockSerial Serial;

private:
    void Execute() override {
        while (!Terminated()) {
            if (!Serial.CanRead(ReadTimeoutMs)) {
                LastError.store(SerialTimeout);
                continue;
            }
            if (!AcquireAsReceiver()) break;
            std::size_t received = 0;
            const int error = Serial.RecvBlock(buffer.get(), ReceiveBlockSize, 0, received);
            LastError.store(error);
            PortLock.Release();
            if (error == SerialTimeout) continue;
            if (error != 0) {
                framer.CompleteOpenFrame();
                Pause(ErrorPauseMs);
                continue;
            }
            framer.Receive(std::string_view(buffer.get(), received));
        }
        framer.CompleteOpenFrame();
        framer.StreamEnd();
    }

    TPortFramer framer;
    std::unique_ptr<char[]> buffer;
};

TComPort::TComPort() {
    const std::vector<std::string> present = PresentSerialPorts();
    PortName = present.empty() ? DefaultPortName : present.front();
    Section = SectionSet;
    CreateTile(TPortKind::Com);
}

TComPort::~TComPort() {
    Disconnect();
    Tile.reset();
}

TComPort* TComPort::PortCreate() {
    return PortList.Add(std::make_unique<TComPort>());
}

void TComPort::DefineSet() {
    SectionSet = &TFLSet::Create("OVCOMPORT", [] { return PortCreate(); });
    DefineDisabledKey();
    TFLEString::Create("port", &TComPort::PortName);
    TFLEInteger::Create("baudrate", &TComPort::BaudRate);
    TFLEInteger::Create("databit", &TComPort::DataBits);
    TFLEString::Create("parity", &TComPort::GetParityText, &TComPort::SetParityText);
    TFLEInteger::Create("stopbit", &TComPort::StopBits);
    DefineFilterKeys();
}

void TComPort::ListSerialPorts(std::vector<std::string>& list) {
    list = PresentSerialPorts();
    if (list.size() > MaxListedPorts) list.resize(MaxListedPorts);
    if (list.empty()) list.emplace_back("-");
}

void TComPort::SetParityText(const std::string& value) {
    if (!value.empty()) Parity = value[0];
}

void TComPort::Connect() {
    if (Connected) return;
    auto thread = std::make_unique<TComThread>(*this);
    FailReason = thread->Open(*this);
    ReceiveThread.Keep(std::move(thread));
    QThread::msleep(SettleMs);
    Connected = FailReason.IsEmpty();
    TOVPort::Connect();
}

void TComPort::StartReceive() {
    ReceiveThread.Start();
}

// The thread's reads wait at most 10 ms, so the stop flag alone ends it; the device closes with
// the thread object, after the thread has ended.
void TComPort::Disconnect() {
    if (!ReceiveThread) return;
    Connected = false;
    ReceiveThread->Terminate();
    ReceiveThread.Free();
}

bool TComPort::ConnectionLost() {
    if (!Terminal || !Terminal->Connected()) return true;
    return ReceiveThread && ReceiveThread->LastError.load() == SerialDeviceGone;
}

void TComPort::Send(std::string_view text) {
    if (!Connected) return;
    ReceiveThread.Send(text);
}

std::string TComPort::GetDescription() const {
    return PortName + " | " + std::to_string(BaudRate);
}
