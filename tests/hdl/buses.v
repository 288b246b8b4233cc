// Counters and data buses of the widths real designs use, and one far wider
// (its value lines are longer than 4000 characters): x before the first
// reset, a tri-state bus that floats while its enable is low, and a bus that
// mixes driven, floating and unknown bits.
`timescale 1ns/1ps

module buses (
    input  wire         clk,
    input  wire         rst_n,
    input  wire         oe,
    output reg  [7:0]   count8,
    output reg  [15:0]  count16,
    output reg  [31:0]  word32,
    output reg  [63:0]  word64,
    output reg  [64:0]  word65,
    output reg  [127:0] word128,
    output reg  [4099:0] huge,
    output wire [7:0]   bus_z,
    output wire [7:0]   mixed);

  reg [3:0] unknown = 4'bx1z0;

  assign bus_z = oe ? count8 : 8'bz;
  assign mixed = {bus_z[3:0], unknown};

  always @(posedge clk or negedge rst_n)
    if (!rst_n) begin
      count8  <= 8'd250;
      count16 <= 16'hfff0;
      word32  <= 32'h8000_0001;
      word64  <= 64'hffff_ffff_ffff_fffe;
      word65  <= {1'b1, 64'hffff_ffff_ffff_fffd};
      word128 <= 128'h0123_4567_89ab_cdef_fedc_ba98_7654_3210;
      huge    <= {1'b1, {4097{1'b0}}, 2'b11};
    end else begin
      count8  <= count8 + 8'd1;                // wraps after 255
      count16 <= count16 + 16'd5;
      word32  <= {word32[30:0], word32[31]};
      word64  <= word64 + 64'd1;               // all ones, then 0
      word65  <= word65 + 65'd1;               // carries into bit 64 and out of it
      word128 <= {word128[126:0], word128[127]} ^ 128'h1;
      huge    <= {huge[4098:0], huge[4099]};
    end
endmodule

module buses_tb;
  reg clk = 0;
  reg rst_n = 1;
  reg oe = 0;
  wire [7:0] count8;
  wire [15:0] count16;
  wire [31:0] word32;
  wire [63:0] word64;
  wire [64:0] word65;
  wire [127:0] word128;
  wire [4099:0] huge;
  wire [7:0] bus_z;
  wire [7:0] mixed;

  buses dut (.clk(clk), .rst_n(rst_n), .oe(oe), .count8(count8), .count16(count16),
             .word32(word32), .word64(word64), .word65(word65), .word128(word128),
             .huge(huge), .bus_z(bus_z), .mixed(mixed));

  always #5 clk = ~clk;

  initial begin
    $dumpfile("buses.vcd");
    $dumpvars(0, buses_tb);
    #1 $strobe("CHECK %0t buses_tb.dut.count8 b %b", $time, count8);
    $strobe("CHECK %0t buses_tb.dut.word65 b %b", $time, word65);
    $strobe("CHECK %0t buses_tb.dut.bus_z b %b", $time, bus_z);
    $strobe("CHECK %0t buses_tb.dut.mixed b %b", $time, mixed);
    $strobe("CHECK %0t buses_tb.dut.huge b %b", $time, huge);
    $strobe("CHECK %0t buses_tb.rst_n b %b", $time, rst_n);
    #1 rst_n = 0;
    #1 rst_n = 1;
    #20 oe = 1;
    #20 oe = 0;
    #25 $finish;
  end

  // At a rising edge the new values govern.
  always @(posedge clk) begin
    $strobe("CHECK %0t buses_tb.dut.count8 h %h", $time, count8);
    $strobe("CHECK %0t buses_tb.dut.word128 h %h", $time, word128);
    $strobe("CHECK %0t buses_tb.clk b %b", $time, clk);
  end

  // Everything changes on rising edges, so the falling edges see settled
  // values; $display because Icarus takes no $signed() in $strobe.
  always @(negedge clk) begin
    $display("CHECK %0t buses_tb.dut.count8 h %h", $time, count8);
    $display("CHECK %0t buses_tb.dut.count8 u %0d", $time, count8);
    $display("CHECK %0t buses_tb.dut.count8 s %0d", $time, $signed(count8));
    $display("CHECK %0t buses_tb.count8[7:0] b %b", $time, count8);
    $display("CHECK %0t buses_tb.dut.count16 h %h", $time, count16);
    $display("CHECK %0t buses_tb.dut.count16 u %0d", $time, count16);
    $display("CHECK %0t buses_tb.dut.count16 s %0d", $time, $signed(count16));
    $display("CHECK %0t buses_tb.dut.word32 h %h", $time, word32);
    $display("CHECK %0t buses_tb.dut.word32 u %0d", $time, word32);
    $display("CHECK %0t buses_tb.dut.word32 s %0d", $time, $signed(word32));
    $display("CHECK %0t buses_tb.dut.word64 h %h", $time, word64);
    $display("CHECK %0t buses_tb.dut.word64 u %0d", $time, word64);
    $display("CHECK %0t buses_tb.dut.word64 s %0d", $time, $signed(word64));
    $display("CHECK %0t buses_tb.dut.word65 h %h", $time, word65);
    $display("CHECK %0t buses_tb.dut.word65 b %b", $time, word65);
    $display("CHECK %0t buses_tb.dut.word128 h %h", $time, word128);
    $display("CHECK %0t buses_tb.dut.word128[127:0] b %b", $time, word128);
    $display("CHECK %0t buses_tb.dut.huge h %h", $time, huge);
    $display("CHECK %0t buses_tb.huge b %b", $time, huge);
    $display("CHECK %0t buses_tb.dut.bus_z b %b", $time, bus_z);
    $display("CHECK %0t buses_tb.dut.mixed b %b", $time, mixed);
    $display("CHECK %0t buses_tb.oe b %b", $time, oe);
    $display("CHECK %0t buses_tb.clk b %b", $time, clk);
  end
endmodule
