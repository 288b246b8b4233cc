// SystemVerilog types as the simulators dump them: a packed struct (a scope
// of its own in Verilator), an enum state, bit, byte, shortint, int, longint
// and time variables, ascending and offset ranges, a signed bus; and, from
// Icarus, $dumpoff, $dumpon and $dumpall in the middle of the dump.
`timescale 1ns/1ns

typedef struct packed {
  logic [3:0]  kind;
  logic [11:0] length;
} header_t;

typedef enum logic [1:0] {IDLE, HEAD, BODY, TAIL} phase_t;

module packet (
    input  logic              clk,
    input  logic              rst,
    output header_t           header,
    output phase_t            phase,
    output logic [0:7]        ascending,
    output logic [11:4]       offset,
    output logic signed [7:0] delta);

  bit [7:0] checksum;
  byte      step;
  shortint  level;
  int       count;
  longint   total;
  time      stamp;
  realtime  seen;

  always @(posedge clk) begin
    if (rst) begin
      header    <= {4'h3, 12'd0};
      phase     <= IDLE;
      ascending <= 8'b1000_0000;
      offset    <= 8'h0f;
      delta     <= -8'sd1;
      checksum  <= 8'h00;
      step      <= -8'sd100;
      level     <= -16'sd30000;
      count     <= 0;
      total     <= -64'sd1;
      stamp     <= 0;
      seen      <= 0.0;
    end else begin
      header.length <= header.length + 12'd100;
      case (phase)
        IDLE:    phase <= HEAD;
        HEAD:    phase <= BODY;
        BODY:    phase <= TAIL;
        default: phase <= IDLE;
      endcase
      ascending <= {ascending[7], ascending[0:6]};
      offset    <= offset + 8'h11;
      delta     <= delta - 8'sd3;
      checksum  <= checksum ^ offset;
      step      <= step + 8'sd50;
      level     <= level + 16'sd10000;
      count     <= count - 7;
      total     <= total * 3;
      stamp     <= $time;
      seen      <= $realtime;
    end
  end
endmodule

module packet_tb;
  logic clk = 0;
  logic rst = 1;
  logic running = 1;
  logic settled = 1;  // values are printed only while the dump shows them
  header_t header;
  phase_t phase;
  logic [0:7] ascending;
  logic [11:4] offset;
  logic signed [7:0] delta;

  packet dut (.clk(clk), .rst(rst), .header(header), .phase(phase), .ascending(ascending),
              .offset(offset), .delta(delta));

  initial while (running) #5 clk = ~clk;

  initial begin
    $dumpfile("packet.vcd");
    $dumpvars(0, packet_tb);
    #12 rst = 0;
`ifndef VERILATOR
    // Icarus marks every variable x while dumping is off.
    #30 $dumpoff;
    settled = 0;
    #1 $strobe("CHECK %0t packet_tb.dut.count b xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", $time);
    $strobe("CHECK %0t packet_tb.dut.header b xxxxxxxxxxxxxxxx", $time);
    $strobe("CHECK %0t packet_tb.header[15:0] b xxxxxxxxxxxxxxxx", $time);
    #19 $dumpon;
    settled = 1;
    #13 $dumpall;
`endif
    #60 running = 0;
    // Times beyond 32 bits.
    repeat (5) #1_000_000_000;
    rst = 1;
    #1 $strobe("CHECK %0t packet_tb.rst b %b", $time, rst);
    $strobe("CHECK %0t packet_tb.dut.total s %0d", $time, dut.total);
    #1 $finish;
  end

  always @(negedge clk) begin
    if (settled) begin
`ifdef VERILATOR
      // A struct is a scope of its members in this dump, one bus in Icarus.
      $display("CHECK %0t packet_tb.dut.header.kind h %h", $time, dut.header.kind);
      $display("CHECK %0t packet_tb.dut.header.length u %0d", $time, dut.header.length);
`else
      $display("CHECK %0t packet_tb.dut.header h %h", $time, dut.header);
`endif
      $display("CHECK %0t packet_tb.dut.phase u %0d", $time, dut.phase);
      $display("CHECK %0t packet_tb.dut.ascending b %b", $time, dut.ascending);
      $display("CHECK %0t packet_tb.dut.offset h %h", $time, dut.offset);
      $display("CHECK %0t packet_tb.dut.delta s %0d", $time, dut.delta);
      $display("CHECK %0t packet_tb.dut.checksum h %h", $time, dut.checksum);
      $display("CHECK %0t packet_tb.dut.step s %0d", $time, dut.step);
      $display("CHECK %0t packet_tb.dut.level s %0d", $time, dut.level);
      $display("CHECK %0t packet_tb.dut.count s %0d", $time, dut.count);
      $display("CHECK %0t packet_tb.dut.count u %0d", $time, $unsigned(dut.count));
      $display("CHECK %0t packet_tb.dut.total s %0d", $time, dut.total);
      $display("CHECK %0t packet_tb.dut.stamp u %0d", $time, dut.stamp);
    end
  end
endmodule
