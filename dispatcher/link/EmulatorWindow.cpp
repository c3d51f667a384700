#include "dispatcher/link/EmulatorWindow.h"

#include <algorithm>
#include <ios>

#include "dispatcher/link/DeviceEmulator.h"
#include "dispatcher/link/ExchangeWindow.h"
#include "dispatcher/link/WindowParts.h"
#include "dispatcher/widgets/LayoutGrid.h"
#include "dispatcher/widgets/TableView.h"
#include "tui/EventQueue.h"

namespace kordo {

namespace {

// Where the tables stand and the room around them; one column between two tables. The three
// tables side by side fill the 80 columns of the screen.
constexpr int kMarginColumns = 2;
constexpr int kMarginRows = 1;
constexpr int kTableGap = 1;

// The rows each table takes at most: the data table's rows, its heading and three lines.
constexpr int kTablesHeight = kRows + 4;

constexpr int kCheckWidth = 4;    // "[X]" after the field's leading blank
constexpr int kNumberWidth = 13;  // "65535.000000" after the leading blank

// The range and display of a row's number field, as the device model's row table gives them.
void formatRow(TRealField* field, int row) {
    const TDeviceModel::RowField f = TDeviceModel::FieldOf(row);
    FormatFlags flags = std::ios_base::fixed | std::ios_base::left;
    if (f.signedValue) flags |= std::ios_base::showpos;
    field->setRange(f.minimum, f.maximum);
    field->setFormat(f.precision, flags, {});
}

TToggleField* checkBox(const tui::TRect& r, int id, bool changeable = true) {
    auto* f = new TToggleField(r, CheckList(), 0, id);
    if (!changeable) f->options &= static_cast<tui::ushort>(~tui::ofSelectable);
    return f;
}

void setBit(std::uint16_t& word, std::uint16_t bit, bool on) {
    word = on ? static_cast<std::uint16_t>(word | bit) : static_cast<std::uint16_t>(word & ~bit);
}

}  // namespace

void ServerTickTask::tick() {
    window_.Poll();
}

TEmulatorWindow::TEmulatorWindow(TDeviceEmulator& anEmulator)
    : TGridDialog(DesktopExtent(), "Сервер"), emulator(&anEmulator), task(*this) {
    shownChannel_.fill(-1);
    // Where the room above the exchange window is too low for the tables (the 80 x 25 screen),
    // they go without the line under their headings, so that the window keeps out of the
    // exchange window's rows.
    const tui::TRect desk = DesktopExtent();
    const int room = desk.b.y - desk.a.y - kExchangeRows;
    const bool compact = kTablesHeight + 2 * kMarginRows > room;
    const auto fit = [compact](TTableView* table) {
        if (compact) table->flags |= TTableView::tfNoHeadingLine;
    };

    auto* system = new TTableView({kMarginColumns, kMarginRows});
    system->setCorner("СИСТЕМА", 0);
    fit(system);
    system->addColumn("", kCheckWidth);
    for (const char* row : {"Инициализация", "Готовность БВ", "Готовность"}) system->addRow(row, 1);
    system->insertInto(this);
    initField = checkBox(system->cellRect(0, 0), fidSystem);
    unitReadyField = checkBox(system->cellRect(0, 1), fidSystem);
    readyField = checkBox(system->cellRect(0, 2), -1, false);
    for (TToggleField* f : {initField, unitReadyField, readyField}) insert(f);

    auto* channelTable = new TTableView({system->totalBounds().b.x + kTableGap, kMarginRows});
    channelTable->setCorner("КАНАЛ", 0);
    fit(channelTable);
    channelTable->addColumn("", kCheckWidth);
    for (const char* row : {"Номер", "Подключен", "Уровень", "Объем", "Вода", "Температура",
                            "Плотность", "Готовность"})
        channelTable->addRow(row, 1);
    channelTable->insertInto(this);
    numberField =
        new TChoiceField(channelTable->cellRect(0, 0), ChannelNumberList(), 0, fidChannelNumber);
    insert(numberField);
    for (std::size_t i = 0; i < bitFields.size(); ++i) {
        bitFields[i] = checkBox(channelTable->cellRect(0, static_cast<int>(i) + 1), fidChannelBits);
        insert(bitFields[i]);
    }
    channelReadyField = checkBox(channelTable->cellRect(0, 7), -1, false);
    insert(channelReadyField);

    auto* data = new TTableView({channelTable->totalBounds().b.x + kTableGap, kMarginRows});
    data->setCorner("ДАННЫЕ КАНАЛА", 0);
    fit(data);
    data->addColumn("", kNumberWidth);
    data->addColumn("Ошибка", kCheckWidth);
    for (int row = 0; row < kRows; ++row) data->addRow(TDeviceModel::RowName(row), 1);
    data->insertInto(this);
    for (int row = 0; row < kRows; ++row) {
        auto* value = new TRealField(data->cellRect(0, row));
        value->id = fidData;
        formatRow(value, row);
        valueFields[static_cast<std::size_t>(row)] = value;
        insert(value);
        if (TDeviceModel::RowHasError(row)) {
            auto* error = checkBox(data->cellRect(1, row), fidData);
            errorFields[static_cast<std::size_t>(row)] = error;
            insert(error);
        }
    }

    const tui::TRect tables = RectUnion(
        RectUnion(system->totalBounds(), channelTable->totalBounds()), data->totalBounds());
    FitDialog(this, tables, kMarginColumns, kMarginRows);
    // Centred in the room above the exchange window, or at the top of the desktop when the room
    // is too low, so that the exchange's rows stay in sight.
    options &= static_cast<tui::ushort>(~tui::ofCenterY);
    moveTo(origin.x, std::max(0, (room - size.y) / 2));

    // The model may come from an earlier run, whose close stored the fields without evaluating.
    model().Evaluate();
    showSystem();
    showChannelBits();
    showData();
    initField->select();
}

TEmulatorWindow::~TEmulatorWindow() {
    unregisterTickTask(&task);
}

TDeviceModel& TEmulatorWindow::model() {
    return emulator->model;
}

void TEmulatorWindow::Poll() {
    Uart& line = emulator->Line();
    if (line.IsOpen()) {
        if (emulator->ByteReady()) emulator->HandleRequest();
        if (line.IsOpen()) return;
        // It has just hung up: the counts row says so, and the event loop no longer waits on it.
        emulator->ShowLineGone();
        tui::TEventQueue::setWakeDescriptor(-1);
        reopenTicks_ = 0;
        return;
    }
    // A line that has gone is looked for again about once a second; found, it wakes the event
    // loop again.
    if (!line.Gone() || ++reopenTicks_ < kReopenTicks) return;
    reopenTicks_ = 0;
    line.InitPort();
    if (line.IsOpen()) {
        tui::TEventQueue::setWakeDescriptor(line.Descriptor());
        emulator->statusRow->setText(" Ожидание команды пользователя");
        emulator->ShowLineGone();
    }
}

void TEmulatorWindow::showSystem() {
    const std::uint16_t system = model().state;
    initField->setValue((system & kStateInitDone) == 0 ? 1 : 0);
    unitReadyField->setValue((system & kStateUnitReady) != 0 ? 1 : 0);
    readyField->setValue((system & kStateGaugeReady) != 0 ? 1 : 0);
}

void TEmulatorWindow::showChannelBits() {
    const std::uint16_t cfg = model().config[static_cast<std::size_t>(channel)];
    numberField->setValue(channel);
    for (std::size_t i = 0; i < bitFields.size(); ++i)
        bitFields[i]->setValue((cfg & kChannelBits[i]) != 0 ? 1 : 0);
    channelReadyField->setValue((cfg & kCfgReady) != 0 ? 1 : 0);
}

namespace {

// A row the channel does not have shows nothing and takes nothing, so that nothing typed there
// is lost.
void setAvailable(TField* field, bool available) {
    if (field == nullptr) return;
    if (available) {
        field->options |= tui::ofSelectable;
    } else {
        field->options &= static_cast<tui::ushort>(~tui::ofSelectable);
        field->setText("");
    }
}

}  // namespace

void TEmulatorWindow::showData() {
    for (int row = 0; row < kRows; ++row) {
        const auto r = static_cast<std::size_t>(row);
        double value = 0;
        std::uint16_t error = 0;
        const bool available = model().GetRow(channel, row, value, error);
        setAvailable(valueFields[r], available);
        setAvailable(errorFields[r], available);
        if (!available) {
            shownChannel_[r] = -1;
            continue;
        }
        // The field shows what the answer sends.
        shownValue_[r] = TDeviceModel::LineValue(row, value);
        valueFields[r]->setValue(shownValue_[r]);
        if (errorFields[r] != nullptr) errorFields[r]->setValue(error != 0 ? 1 : 0);
        shownChannel_[r] = channel;
    }
}

void TEmulatorWindow::storeSystem() {
    std::uint16_t& system = model().state;
    setBit(system, kStateInitDone, initField->value() == 0);
    setBit(system, kStateUnitReady, unitReadyField->value() != 0);
}

void TEmulatorWindow::storeChannelBits() {
    std::uint16_t& cfg = model().config[static_cast<std::size_t>(channel)];
    for (std::size_t i = 0; i < bitFields.size(); ++i)
        setBit(cfg, kChannelBits[i], bitFields[i]->value() != 0);
}

void TEmulatorWindow::storeData() {
    // Only the rows that show this channel's values are stored into it. A number the operator
    // left as shown keeps the model's own value: the field shows it as the line carries it
    // (12.95 as 13.0), and storing that back would change the bytes sent for the same value.
    for (int row = 0; row < kRows; ++row) {
        const auto r = static_cast<std::size_t>(row);
        if (shownChannel_[r] != channel) continue;
        double value = 0;
        std::uint16_t error = 0;
        model().GetRow(channel, row, value, error);
        if (valueFields[r]->value() != shownValue_[r]) value = valueFields[r]->value();
        error = errorFields[r] != nullptr && errorFields[r]->value() != 0 ? 1 : 0;
        model().SetRow(channel, row, value, error);
    }
}

void TEmulatorWindow::fieldChanged(int id) {
    switch (id) {
        case fidSystem:
            storeSystem();
            model().Evaluate();
            showSystem();
            showChannelBits();
            break;
        case fidChannelBits:
            storeChannelBits();
            model().Evaluate();
            showSystem();
            showChannelBits();
            showData();
            break;
        case fidData:
            storeData();
            model().Evaluate();
            showSystem();
            showChannelBits();
            showData();
            break;
        case fidChannelNumber:
            channel = numberField->value();
            showChannelBits();
            showData();
            break;
        default: break;
    }
}

void TEmulatorWindow::applyChanges() {
    storeSystem();
    storeChannelBits();
    storeData();
}

}  // namespace kordo
