// Demo design for the bundled example dump: a counter, a bus driver with
// unknown and floating periods, and a small FSM, under one top module.
// Regenerate demo.vcd with: iverilog -o /tmp/demo demo.v && vvp /tmp/demo
`timescale 1ns/1ns

module counter(input clk, input rst_n, input en, output reg [7:0] count);
    always @(posedge clk or negedge rst_n)
        if (!rst_n) count <= 8'd0;
        else if (en) count <= count + 8'd1;
endmodule

module bus_ctrl(input clk, input rst_n, input [7:0] count, output [15:0] data, output reg valid);
    reg drive;
    reg [15:0] value;
    assign data = drive ? value : 16'bz;
    always @(posedge clk or negedge rst_n)
        if (!rst_n) begin
            drive <= 1'b0;
            valid <= 1'b0;
            value <= 16'bx;
        end else begin
            drive <= count[3] | count[2];
            valid <= count[3];
            value <= count[2] ? {count, ~count} : 16'bx;
        end
endmodule

module fsm(input clk, input rst_n, input valid, output reg [2:0] state, output reg done);
    localparam IDLE = 3'd0, LOAD = 3'd1, RUN = 3'd2, WAIT = 3'd3, DONE = 3'd4;
    always @(posedge clk or negedge rst_n)
        if (!rst_n) begin
            state <= IDLE;
            done <= 1'b0;
        end else begin
            case (state)
                IDLE: state <= valid ? LOAD : IDLE;
                LOAD: state <= RUN;
                RUN: state <= valid ? RUN : WAIT;
                WAIT: state <= DONE;
                default: state <= IDLE;
            endcase
            done <= state == DONE;
        end
endmodule

module demo_top;
    reg clk = 0;
    reg rst_n = 0;
    reg en = 0;
    wire [7:0] count;
    wire [15:0] data;
    wire valid;
    wire [2:0] state;
    wire done;

    counter u_counter(.clk(clk), .rst_n(rst_n), .en(en), .count(count));
    bus_ctrl u_bus(.clk(clk), .rst_n(rst_n), .count(count), .data(data), .valid(valid));
    fsm u_fsm(.clk(clk), .rst_n(rst_n), .valid(valid), .state(state), .done(done));

    always #5 clk = ~clk;

    task pulse_enable(input integer cycles);
        integer i;
        begin
            en = 1;
            for (i = 0; i < cycles; i = i + 1)
                @(posedge clk);
            en = 0;
        end
    endtask

    initial begin
        $dumpfile("demo.vcd");
        $dumpvars(0, demo_top);
        #22 rst_n = 1;
        pulse_enable(40);
        repeat (4) @(posedge clk);
        pulse_enable(24);
        #30 $finish;
    end
endmodule
